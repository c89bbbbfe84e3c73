/*
 * Holds a table of timed mouth frames and turns it into bytes and back, as well as into the
 * model's frames, a debug report and JSON. Loading and saving each go through one stream routine
 * that handles the header, then the frame table, then an optional extended table of one entry per
 * frame. The header's frame count and the frame table are kept separately: the conversions and
 * reports loop by the header, while indexed access and saving go by the table. Loading checks only
 * what it needs to decode; the stricter rules are in IsValid.
 */
#include "lipformat/uFalloutLipFormat.h"

#include <algorithm>

#include "base/AtomicSave.h"
#include "base/ByteOrder.h"
#include "base/ByteSpanStream.h"
#include "base/DelphiFormat.h"
#include "base/Rounding.h"
#include "base/StringUtils.h"

namespace quorvane {

namespace {

// The closing zero byte is part of the signature and is compared along with the letters.
constexpr std::array<char, 4> LipSignature{'L', 'I', 'P', '\0'};

// Fields are placed one by one because the struct can't be copied as it stands: Duration sits at
// byte 10 on disk, but the compiler normally aligns it to offset 12 in memory.
std::array<uint8_t, LipFileHeaderSize> EncodeHeader(const TLipFileHeader& H) {
    std::array<uint8_t, LipFileHeaderSize> B{};
    std::copy(H.Signature.begin(), H.Signature.end(), B.begin());
    PutU16(&B[4], H.Version, boLittleEndian);
    PutU16(&B[6], H.FrameCount, boLittleEndian);
    PutU16(&B[8], H.FPS, boLittleEndian);
    PutU32(&B[10], H.Duration, boLittleEndian);
    std::copy(H.Reserved.begin(), H.Reserved.end(), B.begin() + 14);
    return B;
}

// Mirror of EncodeHeader, so the offsets in both must change together. It checks nothing; the
// loader tests the signature and the frame count afterwards.
TLipFileHeader DecodeHeader(const std::array<uint8_t, LipFileHeaderSize>& B) {
    TLipFileHeader H;
    std::copy(B.begin(), B.begin() + 4, H.Signature.begin());
    H.Version = GetU16(&B[4], boLittleEndian);
    H.FrameCount = GetU16(&B[6], boLittleEndian);
    H.FPS = GetU16(&B[8], boLittleEndian);
    H.Duration = GetU32(&B[10], boLittleEndian);
    std::copy(B.begin() + 14, B.end(), H.Reserved.begin());
    return H;
}

// A quotient formed in extended precision and stored as a double.
double Quotient(long double A, long double B) { return static_cast<double>(A / B); }

// FrameCount / FPS × 1000 in extended precision, rounded half to even.
uint32_t DurationMs(int64_t FrameCount, int64_t FPS) {
    return RoundTo<uint32_t>(static_cast<long double>(FrameCount) / static_cast<long double>(FPS) * 1000.0L);
}

}  // namespace

// Works byte by byte with one byte of lookahead. Byte 07 becomes the four characters \x07, and the
// UTF-8 pair C2 85 becomes \x85.
std::string EscapeControlCharacters(const std::string& Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        const auto B = static_cast<unsigned char>(Text[I]);
        // Zero at the end of the text, so a final lone C2 matches no pair and is copied through.
        const auto Next = I + 1 < Text.size() ? static_cast<unsigned char>(Text[I + 1]) : 0;
        if (B < 0x20 || B == 0x7F) {
            Out += Format("\\x%2.2x", {B});
        } else if (B == 0xC2 && Next >= 0x80 && Next <= 0x9F) {  // U+0080 to U+009F in UTF-8
            Out += Format("\\x%2.2x", {Next});
            // The second byte of the pair is already written out, so the loop must not see it
            // again.
            ++I;
        } else {
            Out += static_cast<char>(B);
        }
    }
    return Out;
}

TFalloutLipFile::TFalloutLipFile() { Clear(); }

TFalloutLipFile::~TFalloutLipFile() { Clear(); }

// The defaults left here pass IsValid with no frames, so a new object can be filled with AddFrame
// and saved without further setup.
void TFalloutLipFile::Clear() {
    FFrames.clear();
    FExtendedFrames.clear();
    FHasExtendedData = false;
    FHeader = TLipFileHeader{};
    FHeader.Signature = LipSignature;
    FHeader.Version = 1;
    FHeader.FPS = 12;
}

bool TFalloutLipFile::LoadFromFile(const std::string& FileName) {
    if (!FileExists(FileName)) throw ELipReadError(Format("File not found: %s", {FileName}));
    LoadFromBytes(ReadFileBytes(FileName), FileName);
    // The name changes only after a successful decode.
    FFileName = FileName;
    return true;
}

bool TFalloutLipFile::LoadFromBytes(std::span<const uint8_t> Bytes, const std::string& Name) {
    TByteSpanStream Stream(Bytes);
    return LoadFromStream(Stream, Name);
}

// Reads from the stream's current position. Fields are filled as reading goes on, so after a raise
// the object may hold part of the new data; call Clear or load again before using it.
bool TFalloutLipFile::LoadFromStream(TStream& Stream, const std::string& Name) {
    const std::string Shown = Name.empty() ? std::string("the LIP data") : Name;
    // Measured before the first read, so the error messages give the full length of the data and
    // not what is left of it.
    const int64_t Length = std::max<int64_t>(Stream.Size() - Stream.Position(), 0);
    std::array<uint8_t, LipFileHeaderSize> Raw{};
    if (Stream.Read(Raw.data(), LipFileHeaderSize) != LipFileHeaderSize)
        throw ELipReadError(Format("Cannot read LIP file header: %s ends after %s bytes; the header takes %d",
                                   {Shown, std::to_string(Length), LipFileHeaderSize}));
    FHeader = DecodeHeader(Raw);
    if (FHeader.Signature != LipSignature) throw ELipReadError("Invalid LIP file signature");
    // Tested before the tables are sized from it, which keeps the frame table at 50000 bytes or
    // less.
    if (FHeader.FrameCount > LipMaxFrameCount)
        throw ELipReadError(Format("Invalid frame count: %d in %s; a LIP file has at most %d",
                                   {FHeader.FrameCount, Shown, static_cast<int32_t>(LipMaxFrameCount)}));

    const size_t Count = FHeader.FrameCount;
    FFrames.assign(Count, TLipFrameEntry{});
    if (Count > 0) {
        std::vector<uint8_t> Table(Count * LipFrameEntrySize);
        const int64_t Got = Stream.Read(Table.data(), static_cast<int64_t>(Table.size()));
        // Counts complete entries only. With 3 frames the table needs 15 bytes; if 12 arrive, two
        // entries are decoded, the third stays zero, and the size test below raises.
        const size_t Whole = static_cast<size_t>(std::max<int64_t>(Got, 0)) / LipFrameEntrySize;
        for (size_t I = 0; I < Whole; ++I) {
            const uint8_t* P = &Table[I * LipFrameEntrySize];
            FFrames[I] = TLipFrameEntry{GetU16(P, boLittleEndian), P[2], P[3], P[4]};
        }
        if (Got != static_cast<int64_t>(Table.size()))
            throw ELipReadError(
                Format("Cannot read LIP frame table: %s ends after %s bytes; its header calls for %d frames, %s bytes",
                       {Shown, std::to_string(Length), static_cast<int32_t>(Count),
                        std::to_string(LipFileHeaderSize + Count * LipFrameEntrySize)}));
    }

    // Any byte after the frame table counts as extended data. For 3 frames that table would start
    // at byte 22 + 15 = 37 and take 12 bytes; anything beyond it is not read and so is lost on the
    // next save.
    if (Stream.Position() < Stream.Size()) {
        FHasExtendedData = true;
        FExtendedFrames.assign(Count, TLipFrameExtended{});
        if (Count > 0) {
            std::vector<uint8_t> Table(Count * LipFrameExtendedSize);
            const int64_t Got = Stream.Read(Table.data(), static_cast<int64_t>(Table.size()));
            const size_t Whole = static_cast<size_t>(std::max<int64_t>(Got, 0)) / LipFrameExtendedSize;
            for (size_t I = 0; I < Whole; ++I) {
                const uint8_t* P = &Table[I * LipFrameExtendedSize];
                FExtendedFrames[I] = TLipFrameExtended{P[0], P[1], GetU16(P + 2, boLittleEndian)};
            }
            // A short extended table is dropped quietly: it is optional data.
            if (Got != static_cast<int64_t>(Table.size())) FHasExtendedData = false;
        }
    } else {
        FHasExtendedData = false;
        FExtendedFrames.clear();
    }
    return true;
}

bool TFalloutLipFile::SaveToFile(const std::string& FileName) {
    SaveFileAtomically(FileName, [this](TStream& Stream) { SaveToStream(Stream); });
    FFileName = FileName;
    return true;
}

// Recomputes the header's frame count and duration from the table before writing, so saving also
// updates the object itself.
bool TFalloutLipFile::SaveToStream(TStream& Stream) {
    FHeader.FrameCount = RangeChecked<uint16_t>(FFrames.size());
    const uint16_t Count = FHeader.FrameCount;
    // 30 frames at 12 per second give 2500 ms. A rate of zero gives 0 instead of a division by
    // zero.
    FHeader.Duration = Count > 0 && FHeader.FPS > 0 ? DurationMs(Count, FHeader.FPS) : 0;

    const auto Raw = EncodeHeader(FHeader);
    if (Stream.Write(Raw.data(), LipFileHeaderSize) != LipFileHeaderSize)
        throw ELipWriteError("Cannot write LIP file header");

    if (Count > 0) {
        std::vector<uint8_t> Table(static_cast<size_t>(Count) * LipFrameEntrySize);
        for (size_t I = 0; I < Count; ++I) {
            uint8_t* P = &Table[I * LipFrameEntrySize];
            PutU16(P, FFrames[I].TimeOffset, boLittleEndian);
            P[2] = FFrames[I].MouthState;
            P[3] = FFrames[I].Intensity;
            P[4] = FFrames[I].Reserved;
        }
        if (Stream.Write(Table.data(), static_cast<int64_t>(Table.size())) != static_cast<int64_t>(Table.size()))
            throw ELipWriteError("Cannot write LIP frame table");
    }

    // Written only when it has exactly one entry per frame, since the loader works out its size
    // from the frame count. Frames added after loading make the sizes differ, and the table is
    // then left out.
    if (FHasExtendedData && Count > 0 && FExtendedFrames.size() == Count) {
        std::vector<uint8_t> Table(static_cast<size_t>(Count) * LipFrameExtendedSize);
        for (size_t I = 0; I < Count; ++I) {
            uint8_t* P = &Table[I * LipFrameExtendedSize];
            P[0] = FExtendedFrames[I].PhonemeCode;
            P[1] = FExtendedFrames[I].Confidence;
            PutU16(P + 2, FExtendedFrames[I].Reserved2, boLittleEndian);
        }
        if (Stream.Write(Table.data(), static_cast<int64_t>(Table.size())) != static_cast<int64_t>(Table.size()))
            throw ELipWriteError("Cannot write LIP extended data");
    }
    return true;
}

// Appends without looking at the time order, which IsValid tests later. The header's duration
// stays as it was until the next save.
void TFalloutLipFile::AddFrame(uint16_t TimeOffset, uint8_t MouthState, uint8_t Intensity) {
    // Checked before appending so a refused frame leaves the table as it was.
    const uint16_t NewCount = RangeChecked<uint16_t>(FFrames.size() + 1);
    FFrames.push_back(TLipFrameEntry{TimeOffset, MouthState, Intensity, 0});
    FHeader.FrameCount = NewCount;
}

// Returns a copy, so a changed frame has to be put back with SetFrame. The index is checked
// against the table, not the header's count.
TLipFrameEntry TFalloutLipFile::GetFrame(int32_t Index) const {
    if (Index < 0 || Index >= FrameCount()) throw ELipFormatError(Format("Frame index out of bounds: %d", {Index}));
    return FFrames[static_cast<size_t>(Index)];
}

void TFalloutLipFile::SetFrame(int32_t Index, const TLipFrameEntry& Value) {
    if (Index < 0 || Index >= FrameCount()) throw ELipFormatError(Format("Frame index out of bounds: %d", {Index}));
    FFrames[static_cast<size_t>(Index)] = Value;
}

// Stricter than the loader, which accepts any version, rate, mouth value and time order. The
// extended table and the reserved bytes play no part in the answer.
bool TFalloutLipFile::IsValid() const {
    if (FHeader.Signature != LipSignature || FHeader.Version != 1) return false;
    if (FHeader.FrameCount > LipMaxFrameCount) return false;
    if (FHeader.FPS != 10 && FHeader.FPS != 12 && FHeader.FPS != 15) return false;
    for (size_t I = 0; I < FFrames.size(); ++I) {
        if (FFrames[I].MouthState > 3) return false;
        // Equal times are allowed: offsets 0, 80, 80 pass, while 0, 80, 79 fail.
        if (I > 0 && FFrames[I].TimeOffset < FFrames[I - 1].TimeOffset) return false;
    }
    return true;
}

// Turns stored units into seconds and fractions: offset 250 becomes 0.25 s and intensity 51
// becomes 0.2. Every frame gets the same length, one over the rate, whatever the gap to the next
// offset.
TLipFrameArray TFalloutLipFile::ToLipFrames() const {
    // A loaded header may carry a rate of zero, so 12 stands in for it as the divisor.
    const double FrameDuration = Quotient(1, FHeader.FPS == 0 ? 12 : FHeader.FPS);
    TLipFrameArray Result;
    Result.reserve(FHeader.FrameCount);
    for (size_t I = 0; I < FHeader.FrameCount; ++I) {
        // The loop runs by the header's count, so the table's size is checked before each access.
        if (I >= FFrames.size()) throw ERangeError();
        const TLipFrameEntry& E = FFrames[I];
        Result.push_back(TLipFrame{Quotient(E.TimeOffset, 1000), IntToMouthState(E.MouthState),
                                   Quotient(E.Intensity, 255), FrameDuration});
    }
    return Result;
}

// Replaces the whole content, extended data included, but keeps the file name. Time 0.25 s is
// stored as 250 and intensity 0.5 as 128, rounded from 127.5. Offsets are 16-bit milliseconds, so
// the latest time that fits is 65.535 s.
void TFalloutLipFile::FromLipFrames(const TLipFrameArray& LipFrames, int32_t FPS) {
    Clear();
    // Keeps to the three rates IsValid accepts; 24, for instance, is stored as 12.
    FHeader.FPS = FPS == 10 || FPS == 12 || FPS == 15 ? static_cast<uint16_t>(FPS) : 12;
    FFrames.reserve(LipFrames.size());
    for (const TLipFrame& F : LipFrames) {
        FFrames.push_back(TLipFrameEntry{RoundTo<uint16_t>(static_cast<long double>(F.Time) * 1000.0L),
                                         MouthStateToByte(F.MouthState),
                                         RoundTo<uint8_t>(static_cast<long double>(F.Intensity) * 255.0L), 0});
    }
    FHeader.FrameCount = RangeChecked<uint16_t>(FFrames.size());
    // Counted with the argument, not the stored rate; the next save recounts.
    FHeader.Duration = DurationMs(FHeader.FrameCount, FPS);
}

// Gives the header's stored value, 2500 ms as 2.5, without recounting the frames.
double TFalloutLipFile::Duration() const { return Quotient(FHeader.Duration, 1000); }

// The file name and signature are escaped because both can hold arbitrary bytes from outside, and
// this report may go to a terminal.
std::string TFalloutLipFile::ExportDebugInfo() const {
    std::vector<std::string> Lines;
    Lines.push_back("=== Fallout LIP File Debug Information ===");
    Lines.push_back("");
    Lines.push_back(Format("File: %s", {EscapeControlCharacters(FFileName)}));
    // Stops at the first zero byte, so a normal signature prints as three letters; without a zero,
    // all four characters are shown.
    const auto SigEnd = std::find(FHeader.Signature.begin(), FHeader.Signature.end(), '\0');
    Lines.push_back(Format("Signature: %s", {EscapeControlCharacters(std::string(FHeader.Signature.begin(), SigEnd))}));
    Lines.push_back(Format("Version: %d", {FHeader.Version}));
    Lines.push_back(Format("Frame Count: %d", {FHeader.FrameCount}));
    Lines.push_back(Format("FPS: %d", {FHeader.FPS}));
    Lines.push_back(Format("Duration: %.3f seconds", {Duration()}));
    Lines.push_back(Format("Has Extended Data: %s", {FHasExtendedData ? "True" : "False"}));
    Lines.push_back("");
    Lines.push_back("--- Frame Table ---");
    Lines.push_back(Format("%-6s %-12s %-12s %-10s %-10s", {"Index", "Time (ms)", "Time (s)", "Mouth", "Intensity"}));
    const int32_t Count = FHeader.FrameCount;
    // Lists at most 100 frames; with 250, the closing line reports 150 more.
    for (int32_t I = 0; I < std::min(Count, 100); ++I) {
        if (static_cast<size_t>(I) >= FFrames.size()) throw ERangeError();
        const TLipFrameEntry& E = FFrames[static_cast<size_t>(I)];
        Lines.push_back(Format(
            "%-6d %-12d %-12.3f %-12s %-10d",
            {I, E.TimeOffset, E.TimeOffset / 1000.0, MouthStateToString(IntToMouthState(E.MouthState)), E.Intensity}));
    }
    if (Count > 100) Lines.push_back(Format("... and %d more frames", {Count - 100}));
    return JoinLines(Lines);
}

// Passes the invariant settings to its Format calls so the decimal separator doesn't follow the
// user's locale; a decimal comma would break the JSON numbers.
std::string TFalloutLipFile::ExportToJSON() const {
    const TFormatSettings& Json = InvariantFormatSettings();
    std::vector<std::string> Lines;
    Lines.push_back("{");
    Lines.push_back(Format("  \"duration\": %.3f,", {Duration()}, Json));
    Lines.push_back(Format("  \"fps\": %d,", {FHeader.FPS}, Json));
    Lines.push_back(Format("  \"frameCount\": %d,", {FHeader.FrameCount}, Json));
    Lines.push_back("  \"frames\": [");
    const int32_t Count = FHeader.FrameCount;
    for (int32_t I = 0; I < Count; ++I) {
        if (static_cast<size_t>(I) >= FFrames.size()) throw ERangeError();
        const TLipFrameEntry& E = FFrames[static_cast<size_t>(I)];
        Lines.push_back(Format("    {\"time\": %.3f, \"mouth\": %d, \"intensity\": %d}",
                               {E.TimeOffset / 1000.0, E.MouthState, E.Intensity}, Json));
        // The comma is a separate entry in the list, and the last frame gets none because JSON
        // forbids a trailing comma: 3 frames give 2 commas.
        if (I < Count - 1) Lines.push_back(",");
    }
    Lines.push_back("  ]");
    Lines.push_back("}");
    return JoinLines(Lines);
}

}  // namespace quorvane
