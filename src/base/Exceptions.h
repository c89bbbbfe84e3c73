#pragma once

#include <cstdint>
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

// A file that gave fewer bytes than it holds.
class EFReadError : public Exception {
public:
    using Exception::Exception;
};

// A file larger than its reader takes; Size is what it holds.
class EFTooLargeError : public Exception {
public:
    EFTooLargeError(std::string Message, int64_t Size) : Exception(std::move(Message)), FSize(Size) {}
    [[nodiscard]] int64_t Size() const noexcept { return FSize; }

private:
    int64_t FSize;
};

// A format string that does not match its arguments.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace quorvane
