#pragma once

// The few places where Windows and other systems differ.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quorvane {

[[nodiscard]] std::filesystem::path PathFromUtf8(const std::string& Utf8);
[[nodiscard]] std::string PathToUtf8(const std::filesystem::path& Path);

#ifdef _WIN32
[[nodiscard]] std::wstring Utf8ToWide(std::string_view Utf8);
[[nodiscard]] std::string WideToUtf8(std::wstring_view Wide);
[[nodiscard]] std::string LastSystemErrorMessage();
#endif

// UTF-16 code units of a UTF-8 text (invalid bytes become U+FFFD).
[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view Utf8);
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view Utf16);

// Text to and from the system's 8-bit code page: the ANSI code page on
// Windows; UTF-8 elsewhere, where that is the system's own 8-bit encoding.
[[nodiscard]] std::string Utf8ToAnsi(std::string_view Utf8);
// Bytes of a fixed 8-bit character field to text: the ANSI code page on
// Windows, Windows-1252 elsewhere (ASCII maps to itself).
[[nodiscard]] std::string AnsiBytesToUtf8(std::string_view Bytes);
[[nodiscard]] std::string Windows1252ToUtf8(std::string_view Bytes);

// The decimal separator of the user's regional settings, read without
// touching the process-wide C locale.
[[nodiscard]] char UserDecimalSeparator();

// Sends one line to the system's debug channel (OutputDebugStringW on
// Windows, standard error elsewhere). Tests can redirect it.
using TDebugSink = std::function<void(const std::string& Line)>;
void DebugOutput(const std::string& Line);
// Installs a sink (an empty one restores the system channel); returns the previous one.
TDebugSink SetDebugSink(TDebugSink Sink);

// Ctrl+C and its kin: a signal or console handler calls RequestCancel (it only
// sets a lock-free flag, so it is safe there); long runs ask CancelRequested
// between steps and leave what they have not finished unwritten.
void RequestCancel() noexcept;
[[nodiscard]] bool CancelRequested() noexcept;
// For a run that starts afresh (and for tests).
void ClearCancel() noexcept;

}  // namespace quorvane
