/*
 * Converts text between encodings, reads the decimal separator, sends debug lines and keeps the
 * cancel flag. The Unicode conversions are written out by hand and replace malformed input with
 * U+FFFD instead of failing; the Windows helpers build on them, with wide text as the step between
 * UTF-8 and the ANSI code page. The debug sink is shared by the whole process and guarded by a
 * mutex. The cancel flag is a separate atomic, so setting it takes no lock.
 */
#include "base/Platform.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace quorvane {

std::filesystem::path PathFromUtf8(const std::string& Utf8) {
    // Going through u8string makes the path class read the bytes as UTF-8, whatever narrow
    // encoding the system uses.
    return std::filesystem::path(std::u8string(Utf8.begin(), Utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& Path) {
    const std::u8string S = Path.u8string();
    return std::string(S.begin(), S.end());
}

std::u16string Utf8ToUtf16(std::string_view Utf8) {
    std::u16string Out;
    Out.reserve(Utf8.size());
    size_t I = 0;
    while (I < Utf8.size()) {
        const auto C = static_cast<unsigned char>(Utf8[I]);
        // These defaults are the error case: a bad lead byte or a broken sequence yields one
        // U+FFFD and uses up one byte, and decoding resumes at the next.
        char32_t Cp = 0xFFFD;
        size_t Len = 1;
        // The bounds test comes first, so a sequence cut off by the end of the text is not read
        // past it. Bits makes no such test and may be used only after Cont has accepted the same
        // position.
        auto Cont = [&](size_t K) {
            return I + K < Utf8.size() && (static_cast<unsigned char>(Utf8[I + K]) & 0xC0) == 0x80;
        };
        auto Bits = [&](size_t K) { return static_cast<char32_t>(static_cast<unsigned char>(Utf8[I + K]) & 0x3F); };
        if (C < 0x80) {
            Cp = C;
        } else if ((C & 0xE0) == 0xC0 && Cont(1)) {
            // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
            Cp = (static_cast<char32_t>(C & 0x1F) << 6) | Bits(1);
            Len = 2;
            // An overlong form such as C0 80 is refused. Len is already set, so the whole sequence
            // becomes a single U+FFFD.
            if (Cp < 0x80) Cp = 0xFFFD;
        } else if ((C & 0xF0) == 0xE0 && Cont(1) && Cont(2)) {
            Cp = (static_cast<char32_t>(C & 0x0F) << 12) | (Bits(1) << 6) | Bits(2);
            Len = 3;
            // Surrogate values are refused too, since they would enter the UTF-16 text as halves
            // without a partner.
            if (Cp < 0x800 || (Cp >= 0xD800 && Cp <= 0xDFFF)) Cp = 0xFFFD;
        } else if ((C & 0xF8) == 0xF0 && Cont(1) && Cont(2) && Cont(3)) {
            Cp = (static_cast<char32_t>(C & 0x07) << 18) | (Bits(1) << 12) | (Bits(2) << 6) | Bits(3);
            Len = 4;
            if (Cp < 0x10000 || Cp > 0x10FFFF) Cp = 0xFFFD;
        }
        if (Cp >= 0x10000) {
            // Characters above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600, whose upper
            // ten bits give D83D and lower ten bits DE00.
            Cp -= 0x10000;
            Out.push_back(static_cast<char16_t>(0xD800 + (Cp >> 10)));
            Out.push_back(static_cast<char16_t>(0xDC00 + (Cp & 0x3FF)));
        } else {
            Out.push_back(static_cast<char16_t>(Cp));
        }
        I += Len;
    }
    return Out;
}

std::string Utf16ToUtf8(std::u16string_view Utf16) {
    std::string Out;
    Out.reserve(Utf16.size());
    for (size_t I = 0; I < Utf16.size(); ++I) {
        char32_t Cp = Utf16[I];
        if (Cp >= 0xD800 && Cp <= 0xDBFF && I + 1 < Utf16.size() && Utf16[I + 1] >= 0xDC00 && Utf16[I + 1] <= 0xDFFF) {
            // The reverse of the split above: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
            // U+1F600. The low half is then skipped, as it has been used.
            Cp = 0x10000 + ((Cp - 0xD800) << 10) + (Utf16[I + 1] - 0xDC00);
            ++I;
        } else if (Cp >= 0xD800 && Cp <= 0xDFFF) {
            // Half of a pair on its own has no valid UTF-8 form.
            Cp = 0xFFFD;
        }
        if (Cp < 0x80) {
            Out.push_back(static_cast<char>(Cp));
        } else if (Cp < 0x800) {
            Out.push_back(static_cast<char>(0xC0 | (Cp >> 6)));
            Out.push_back(static_cast<char>(0x80 | (Cp & 0x3F)));
        } else if (Cp < 0x10000) {
            Out.push_back(static_cast<char>(0xE0 | (Cp >> 12)));
            Out.push_back(static_cast<char>(0x80 | ((Cp >> 6) & 0x3F)));
            Out.push_back(static_cast<char>(0x80 | (Cp & 0x3F)));
        } else {
            Out.push_back(static_cast<char>(0xF0 | (Cp >> 18)));
            Out.push_back(static_cast<char>(0x80 | ((Cp >> 12) & 0x3F)));
            Out.push_back(static_cast<char>(0x80 | ((Cp >> 6) & 0x3F)));
            Out.push_back(static_cast<char>(0x80 | (Cp & 0x3F)));
        }
    }
    return Out;
}

std::string Windows1252ToUtf8(std::string_view Bytes) {
    // 0x80..0x9F differ from Latin-1; unassigned bytes keep their Latin-1 code point.
    static constexpr char16_t High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u16string Wide;
    Wide.reserve(Bytes.size());
    for (const char Ch : Bytes) {
        const auto B = static_cast<unsigned char>(Ch);
        Wide.push_back(B >= 0x80 && B < 0xA0 ? High[B - 0x80] : static_cast<char16_t>(B));
    }
    return Utf16ToUtf8(Wide);
}

#ifdef _WIN32

std::wstring Utf8ToWide(std::string_view Utf8) {
    const std::u16string W = Utf8ToUtf16(Utf8);
    // wchar_t holds 16 bits on Windows, so the units are copied one to one.
    return std::wstring(W.begin(), W.end());
}

std::string WideToUtf8(std::wstring_view Wide) { return Utf16ToUtf8(std::u16string(Wide.begin(), Wide.end())); }

std::string LastSystemErrorMessage() {
    // The code is fetched before any other system call can replace it.
    const DWORD Code = GetLastError();
    wchar_t* Buffer = nullptr;
    const DWORD Len =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
    std::wstring Text = Len && Buffer ? std::wstring(Buffer, Len) : L"System error " + std::to_wstring(Code);
    // FormatMessageW allocated the buffer itself, and such a buffer has to be released with
    // LocalFree.
    if (Buffer) LocalFree(Buffer);
    // System messages end in a full stop and a line break, which would get in the way inside a
    // longer message.
    while (!Text.empty() &&
           (Text.back() == L'\r' || Text.back() == L'\n' || Text.back() == L' ' || Text.back() == L'.'))
        Text.pop_back();
    return WideToUtf8(Text);
}

std::string Utf8ToAnsi(std::string_view Utf8) {
    const std::wstring W = Utf8ToWide(Utf8);
    if (W.empty()) return {};
    // The first call only measures and the second fills. As the length is passed explicitly, N
    // counts no terminating zero.
    const int N = WideCharToMultiByte(CP_ACP, 0, W.data(), static_cast<int>(W.size()), nullptr, 0, nullptr, nullptr);
    std::string Out(static_cast<size_t>(N), '\0');
    WideCharToMultiByte(CP_ACP, 0, W.data(), static_cast<int>(W.size()), Out.data(), N, nullptr, nullptr);
    return Out;
}

std::string AnsiBytesToUtf8(std::string_view Bytes) {
    // The conversion call rejects a length of zero, so empty input is answered here.
    if (Bytes.empty()) return {};
    const int N = MultiByteToWideChar(CP_ACP, 0, Bytes.data(), static_cast<int>(Bytes.size()), nullptr, 0);
    std::wstring W(static_cast<size_t>(N), L'\0');
    MultiByteToWideChar(CP_ACP, 0, Bytes.data(), static_cast<int>(Bytes.size()), W.data(), N);
    return WideToUtf8(W);
}

char UserDecimalSeparator() {
    wchar_t Buf[8] = {};
    // A separator outside ASCII does not fit the single char returned, so the point is used
    // instead.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, Buf, 8) > 0 && Buf[0] > 0 && Buf[0] < 128)
        return static_cast<char>(Buf[0]);
    return '.';
}

namespace {
void SystemDebugOutput(const std::string& Line) { OutputDebugStringW(Utf8ToWide(Line).c_str()); }
}  // namespace

#else

std::string Utf8ToAnsi(std::string_view Utf8) { return std::string(Utf8); }

std::string AnsiBytesToUtf8(std::string_view Bytes) { return Windows1252ToUtf8(Bytes); }

char UserDecimalSeparator() {
    // The user's numeric locale from the environment (LC_ALL, LC_NUMERIC, LANG).
    locale_t Loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    // The environment may name a locale that is not installed.
    if (Loc == static_cast<locale_t>(0)) return '.';
    const char* Sep = nl_langinfo_l(RADIXCHAR, Loc);
    // Sep points into the locale's own data, so its character is copied before freelocale. A byte
    // with the high bit set is not ASCII and falls back to the point.
    const char Result = (Sep && Sep[0] && !(Sep[0] & 0x80)) ? Sep[0] : '.';
    freelocale(Loc);
    return Result;
}

namespace {
void SystemDebugOutput(const std::string& Line) {
    std::fprintf(stderr, "%s\n", Line.c_str());
    std::fflush(stderr);
}
}  // namespace

#endif

namespace {
std::mutex& SinkMutex() {
    // A local static is built on first use, so debug output works even while other static objects
    // are still being constructed.
    static std::mutex M;
    return M;
}
TDebugSink& CurrentSink() {
    static TDebugSink Sink;
    return Sink;
}
}  // namespace

void DebugOutput(const std::string& Line) {
    // The lock is held while the sink runs, so sink calls from several threads do not overlap and
    // a sink is not replaced in the middle of a call. A sink must therefore not call DebugOutput
    // or SetDebugSink itself: the mutex is not recursive.
    std::lock_guard Lock(SinkMutex());
    if (CurrentSink())
        CurrentSink()(Line);
    else
        SystemDebugOutput(Line);
}

TDebugSink SetDebugSink(TDebugSink Sink) {
    std::lock_guard Lock(SinkMutex());
    TDebugSink Previous = std::move(CurrentSink());
    CurrentSink() = std::move(Sink);
    return Previous;
}

namespace {
// Once set, the flag stays set until ClearCancel, so every later check sees the request.
std::atomic<bool> CancelFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
}  // namespace

void RequestCancel() noexcept { CancelFlag.store(true); }

bool CancelRequested() noexcept { return CancelFlag.load(); }

void ClearCancel() noexcept { CancelFlag.store(false); }

}  // namespace quorvane
