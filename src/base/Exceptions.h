#pragma once

#include <exception>
#include <string>

namespace quorvane {

// Every failure of the system is an Exception (or derived), so one catch can
// show any failure's message.
class Exception : public std::exception {
public:
    explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
    [[nodiscard]] const char* what() const noexcept override { return FMessage.c_str(); }
    [[nodiscard]] const std::string& Message() const noexcept { return FMessage; }

private:
    std::string FMessage;
};

// A value that does not fit its integer type or field, or an index outside an array.
class ERangeError : public Exception {
public:
    ERangeError() : Exception("Range check error") {}
};

class EIntOverflow : public Exception {
public:
    EIntOverflow() : Exception("Integer overflow") {}
};

class EDivByZero : public Exception {
public:
    EDivByZero() : Exception("Division by zero") {}
};

// File open and create failures of the stream layer.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// A format string that does not match its arguments.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace quorvane
