/*
 * Reads and writes text files, using UTF-8 in memory. Loading goes from the check of the path
 * through a size-limited read to the decoder, which picks an encoding by the byte-order mark and
 * then refuses content that looks binary. Saving goes the other way: line breaks are made uniform,
 * the text is converted to the 8-bit code page, and the bytes join an atomic save set that writes
 * them on commit.
 */
#include "base/TextFile.h"

#include <algorithm>
#include <filesystem>

#include "base/ByteOrder.h"
#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/StringUtils.h"

namespace quorvane {

namespace {

// Dialogue lines and batch lists are small; a list of a hundred thousand
// lines stays far below this, and nothing larger is read into memory.
constexpr int64_t MaxTextFileBytes = int64_t{16} << 20;

ETextReadError NotText(const std::string& FileName, const std::string& Why) {
    return ETextReadError(Format("%s is not a text file: %s", {FileName, Why}));
}

std::string FromUtf16(std::string_view Body, bool BigEndian, const std::string& FileName) {
    // Checked before the halving below, which would silently drop an odd last byte.
    if (Body.size() % 2 != 0)
        throw NotText(FileName, "it begins with a UTF-16 byte-order mark but holds an odd number of bytes");
    std::u16string Units(Body.size() / 2, u'\0');
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Body.data());
    for (size_t I = 0; I < Units.size(); ++I)
        Units[I] = static_cast<char16_t>(GetU16(Bytes + 2 * I, BigEndian ? boBigEndian : boLittleEndian));
    // Surrogates are checked before conversion, so Utf16ToUtf8 gets only well-formed text. D83D
    // DE00 is a pair and is stepped over whole; DE00 first, or D83D at the very end, is refused.
    for (size_t I = 0; I < Units.size(); ++I) {
        const bool High = Units[I] >= 0xD800 && Units[I] <= 0xDBFF;
        const bool Low = Units[I] >= 0xDC00 && Units[I] <= 0xDFFF;
        const bool Paired = High && I + 1 < Units.size() && Units[I + 1] >= 0xDC00 && Units[I + 1] <= 0xDFFF;
        if (Paired) {
            ++I;
        } else if (High || Low) {
            // The first 2 in the sum is the byte-order mark already cut from Body, so unit 3 is
            // reported as byte 8 of the file.
            throw NotText(FileName, Format("its UTF-16 text holds a lone surrogate at byte %d",
                                           {static_cast<int64_t>(2 + 2 * I)}));
        }
    }
    return Utf16ToUtf8(Units);
}

}  // namespace

void AddTextFile(TAtomicSaveSet& Save, const std::string& FileName, std::string_view Text) {
    // Splitting and joining again makes mixed breaks uniform: "a\nb" becomes "a\r\nb\r\n".
    const std::string Bytes = Utf8ToAnsi(JoinLines(SplitLines(Text)));
    Save.AddBytes(FileName, Bytes.data(), Bytes.size());
}

void SaveTextFile(const std::string& FileName, std::string_view Text) {
    TAtomicSaveSet Save;
    AddTextFile(Save, FileName, Text);
    Save.Commit();
}

void CheckFileToRead(const std::string& FileName) {
    std::error_code Ec;
    // With an error code the call does not throw, so failures become the messages below. Links are
    // followed, so a link to a regular file passes.
    const std::filesystem::file_status Status = std::filesystem::status(PathFromUtf8(FileName), Ec);
    if (Status.type() == std::filesystem::file_type::regular) return;
    if (Status.type() == std::filesystem::file_type::directory)
        throw Exception(Format("%s is a folder, not a file", {FileName}));
    // Tested after the folder case. A status that failed for another reason, such as denied
    // access, is also reported as not found.
    if (Status.type() == std::filesystem::file_type::not_found || Ec)
        throw Exception(Format("File not found: %s", {FileName}));
    throw Exception(Format("%s is not a regular file", {FileName}));
}

std::string LoadTextFile(const std::string& FileName) {
    // Comes before the read so that a folder or a missing file gets its own message instead of a
    // general open error.
    CheckFileToRead(FileName);
    std::vector<uint8_t> Bytes;
    try {
        Bytes = ReadFileBytes(FileName, MaxTextFileBytes);
    } catch (const EFTooLargeError& E) {
        throw ETextReadError(Format("%s is too large for a text file: %s bytes; at most %s are read",
                                    {FileName, std::to_string(E.Size()), std::to_string(MaxTextFileBytes)}));
    }
    return TextFromBytes(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()), FileName);
}

std::string TextFromBytes(std::string_view Bytes, const std::string& FileName) {
    std::string Text;
    if (Bytes.starts_with("\xFF\xFE") || Bytes.starts_with("\xFE\xFF")) {
        // The marks are FF FE for little-endian and FE FF for big-endian, so the first byte alone
        // decides the order. The mark is cut off before decoding.
        Text = FromUtf16(Bytes.substr(2), Bytes[0] == '\xFE', FileName);
    } else if (Bytes.starts_with("\xEF\xBB\xBF")) {
        Text = Bytes.substr(3);
        if (!IsValidUtf8(Text))
            throw NotText(FileName, "it begins with a UTF-8 byte-order mark but is not valid UTF-8");
    } else {
        Text = Bytes;
    }
    // Binary files (recordings, LIP files) and UTF-16 without a mark hold
    // NUL characters; text holds few other control characters.
    if (Text.find('\0') != std::string::npos)
        throw NotText(FileName,
                      "it holds NUL characters, as binary files and UTF-16 text without a byte-order "
                      "mark do");
    size_t Characters = 0, Controls = 0;
    for (const char C : Text) {
        const auto B = static_cast<unsigned char>(C);
        // Continuation bytes (10xxxxxx) are left out, so a two-byte UTF-8 letter counts as one
        // character.
        if ((B & 0xC0) != 0x80) ++Characters;
        if ((B < 0x20 && B != '\t' && B != '\n' && B != '\r' && B != '\f') || B == 0x7F) ++Controls;
    }
    // Multiplying avoids a division and lets an empty text pass. Of 50 characters, 5 controls are
    // accepted (50 > 50 is false) and 6 are refused.
    if (Controls * 10 > Characters)
        throw NotText(FileName, Format("%d of its %d characters are control characters",
                                       {static_cast<int64_t>(Controls), static_cast<int64_t>(Characters)}));
    return Text;
}

bool IsValidUtf8(std::string_view Text) {
    size_t I = 0;
    while (I < Text.size()) {
        const auto B = static_cast<unsigned char>(Text[I]);
        size_t Len;
        char32_t Min;
        if (B < 0x80) {
            ++I;
            continue;
        }
        if ((B & 0xE0) == 0xC0) {
            Len = 2;
            Min = 0x80;
        } else if ((B & 0xF0) == 0xE0) {
            Len = 3;
            Min = 0x800;
        } else if ((B & 0xF8) == 0xF0) {
            Len = 4;
            Min = 0x10000;
        } else {
            // A continuation byte with no lead byte before it, or a byte from 0xF8 up.
            return false;
        }
        if (I + Len > Text.size()) return false;
        // The shift keeps just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths
        // 2, 3 and 4. E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        char32_t C = B & (0x7F >> Len);
        for (size_t K = 1; K < Len; ++K) {
            const auto N = static_cast<unsigned char>(Text[I + K]);
            if ((N & 0xC0) != 0x80) return false;
            C = (C << 6) | (N & 0x3F);
        }
        // Min refuses overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates and
        // values past the end of Unicode are refused too.
        if (C < Min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) return false;
        I += Len;
    }
    return true;
}

}  // namespace quorvane
