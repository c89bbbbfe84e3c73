/*
 * Reads, checks, builds and writes LIP V2 data: a fixed header, one code byte per phoneme, then
 * the markers that place the phonemes in time. Loading detects the byte order first, refuses a
 * header it cannot use, and only then reads the two tables; failures come as exceptions, not as a
 * false result. The three builders (from mouth frames, timed phonemes or ready positions) reduce
 * their input to code-and-start segments, and FillGameForm turns these into tables and a matching
 * header. FByteOrder is the state to watch: it governs how integers are written, how many
 * positions make a second, and which marker belongs to which phoneme when frames are made. The
 * exports describe whatever the object holds at the time, valid or not.
 */
#include "lipformat/uFalloutLipFormatV2.h"

#include <algorithm>

#include "base/AtomicSave.h"
#include "base/ByteSpanStream.h"
#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "base/Rounding.h"
#include "base/StringUtils.h"

namespace quorvane {

namespace {

// Turns one column of the phoneme table into an array indexed by phoneme code. P.Code picks the
// slot, so the rows may stand in any order, but each code must be below PhonemeCodeCount because
// the index is not checked. A code without a row would keep 0.
template <int32_t TGamePhoneme::*Column>
std::array<int32_t, PhonemeCodeCount> ColumnOfCodes() {
    std::array<int32_t, PhonemeCodeCount> Out{};
    for (const TGamePhoneme& P : GamePhonemes) Out[P.Code] = P.*Column;
    return Out;
}

}  // namespace

// Both arrays are derived from GamePhonemes, so a changed row there reaches them without an edit
// here. Compare a code with LipV2MaxPhonemeCode before indexing them, as the two frame conversions
// do; a code byte can be as high as 255.
const std::array<int32_t, PhonemeCodeCount> PhonemeMouthGroups = ColumnOfCodes<&TGamePhoneme::MouthGroup>();
const std::array<int32_t, PhonemeCodeCount> PhonemeGameFrames = ColumnOfCodes<&TGamePhoneme::HeadFrame>();

namespace {

constexpr std::array<char, 4> VocSignature{'V', 'O', 'C', '\0'};
constexpr double UnknownDuration = 1.0 / 12.0;
// The file stores no loudness, so each frame made from it gets this same intensity, narrowed to
// double at the point of use.
constexpr long double FrameIntensity = 0.8L;

std::array<uint8_t, LipV2HeaderSize> EncodeHeader(const TLipFileHeaderV2& H, TLipByteOrder Order) {
    std::array<uint8_t, LipV2HeaderSize> B{};
    const uint32_t Fields[8] = {H.Version,       H.Magic,       H.Unknown1, H.Unknown2,
                                H.ACMFileLength, H.NumPhonemes, H.Unknown3, H.NumMarkers};
    for (int I = 0; I < 8; ++I) PutU32(&B[4 * static_cast<size_t>(I)], Fields[I], Order);
    std::copy(H.ACMFileName.begin(), H.ACMFileName.end(), B.begin() + 32);
    std::copy(H.VocMarker.begin(), H.VocMarker.end(), B.begin() + 40);
    return B;
}

// Mirror of EncodeHeader: the pointers must stay in the same order as the values there, or a load
// followed by a save would swap fields. Nothing is judged here; LoadFromStream checks the values.
TLipFileHeaderV2 DecodeHeader(const std::array<uint8_t, LipV2HeaderSize>& B, TLipByteOrder Order) {
    TLipFileHeaderV2 H;
    uint32_t* Fields[8] = {&H.Version,       &H.Magic,       &H.Unknown1, &H.Unknown2,
                           &H.ACMFileLength, &H.NumPhonemes, &H.Unknown3, &H.NumMarkers};
    for (int I = 0; I < 8; ++I) *Fields[I] = GetU32(&B[4 * static_cast<size_t>(I)], Order);
    std::copy(B.begin() + 32, B.begin() + 40, H.ACMFileName.begin());
    std::copy(B.begin() + 40, B.end(), H.VocMarker.begin());
    return H;
}

// Mouth state -> phoneme code in game order: a closed mouth is the rest
// phoneme, the open ones codes whose head frames open the mouth in steps
// (teeth together, half open, wide open).
uint8_t GamePhonemeCode(TMouthState State) {
    switch (State) {
        case msClosed:
            return RestCode;
        case msSmallOpen:
            return CodeOfSound("T");
        case msMediumOpen:
            return CodeOfSound("IY");
        case msWideOpen:
            return CodeOfSound("OW");
    }
    // Reached only by a value outside the four named states, which is treated as a half-open
    // mouth.
    return CodeOfSound("IY");
}

// Groups 0 to 2 open the mouth a little, 3 to 5 halfway, 6 and up fully. The negative group stands
// both for the rest phoneme and for a code outside the table, so either closes the mouth.
TMouthState MouthGroupToState(int32_t Group) {
    if (Group < 0) return msClosed;
    if (Group <= 2) return msSmallOpen;
    if (Group <= 5) return msMediumOpen;
    return msWideOpen;
}

// Frame numbers are a different scale from the mouth groups above and must not be mixed with them:
// 6 is a closed mouth here but wide open there, and 0 is closed here but slightly open there.
TMouthState GameFrameToState(int32_t Frame) {
    switch (Frame) {
        case 1:
        case 2:
            return msSmallOpen;
        case 3:
        case 4:
        case 5:
            return msMediumOpen;
        case 7:
        case 8:
            return msWideOpen;
        default:
            return msClosed;  // rest (0) and lips pressed shut (6)
    }
}

// A position as seconds: the quotient formed in extended precision, stored as a double.
double PositionSeconds(uint32_t Position, int32_t PerSecond) {
    return static_cast<double>(static_cast<long double>(Position) / PerSecond);
}

// Duration from two positions already converted to seconds: the difference in
// extended precision, never negative, and a zero length shown as 1/12 second.
double SpanSeconds(double Start, double End) {
    // The clamp comes before the zero test, so a marker that runs backwards is also shown as 1/12
    // second: from 2.0 to 1.5 the difference is -0.5, which becomes 0 and then 1/12.
    const double Duration = static_cast<double>(std::max(static_cast<long double>(End) - Start, 0.0L));
    return Duration == 0 ? UnknownDuration : Duration;
}

// Escapes what JSON does not allow raw inside a string. Bytes from 0x20 on, other than the quote
// and the backslash, pass unchanged, so multi-byte UTF-8 characters survive whole.
std::string JsonEscape(const std::string& Text) {
    static const char Hex[] = "0123456789abcdef";
    std::string Out;
    for (const char C : Text) {
        // The unsigned copy matters where char is signed: a UTF-8 byte such as 0xC3 would be
        // negative there, pass the test for control characters and index Hex out of range.
        const auto U = static_cast<unsigned char>(C);
        switch (C) {
            case '"':
                Out += "\\\"";
                break;
            case '\\':
                Out += "\\\\";
                break;
            case '\b':
                Out += "\\b";
                break;
            case '\f':
                Out += "\\f";
                break;
            case '\n':
                Out += "\\n";
                break;
            case '\r':
                Out += "\\r";
                break;
            case '\t':
                Out += "\\t";
                break;
            default:
                if (U < 0x20) {
                    Out += "\\u00";
                    Out += Hex[U >> 4];
                    Out += Hex[U & 15];
                } else {
                    Out += C;
                }
        }
    }
    return Out;
}

}  // namespace

std::string CharArrayToString(std::span<const char> Chars) {
    // When there is no zero byte, find returns the end and the whole array is taken, which is the
    // case of a name that fills all 8 characters.
    const auto End = std::find(Chars.begin(), Chars.end(), '\0');
    return TrimRight(AnsiBytesToUtf8(std::string_view(Chars.data(), static_cast<size_t>(End - Chars.begin()))));
}

// A new object is not yet a valid file: it has no markers, while IsValid wants one more than the
// phonemes. A load or one of the builders has to fill it first.
TFalloutLipFileV2::TFalloutLipFileV2() {
    FHeader.Version = LipV2Version;
    FHeader.Magic = LipV2Magic;
    FHeader.VocMarker = VocSignature;
}

TFalloutLipFileV2::~TFalloutLipFileV2() = default;

bool TFalloutLipFileV2::LoadFromFile(const std::string& FileName) {
    if (!FileExists(FileName)) throw ELipReadError(Format("File not found: %s", {FileName}));
    LoadFromBytes(ReadFileBytes(FileName), FileName);
    // Set only once the load has succeeded, so after an exception FileName() still gives the
    // previous name, although the header and tables may already hold parts of the refused file.
    FFileName = FileName;
    return true;
}

bool TFalloutLipFileV2::LoadFromBytes(std::span<const uint8_t> Bytes, const std::string& Name) {
    TByteSpanStream Stream(Bytes);
    return LoadFromStream(Stream, Name);
}

bool TFalloutLipFileV2::LoadFromStream(TStream& Stream, const std::string& Name) {
    const std::string Shown = Name.empty() ? std::string("the LIP data") : Name;
    // Sizes are counted from the current position, not from the start of the stream, so LIP data
    // may follow other data. Length serves the messages and the estimate of how many phonemes fit.
    const int64_t Start = Stream.Position();
    const int64_t Length = std::max<int64_t>(Stream.Size() - Start, 0);
    std::array<uint8_t, LipV2HeaderSize> Raw{};
    if (Stream.Read(Raw.data(), LipV2HeaderSize) != LipV2HeaderSize)
        throw ELipReadError(Format("Cannot read LIP file header: %s ends after %s bytes; the header takes %d",
                                   {Shown, std::to_string(Length), static_cast<int32_t>(LipV2HeaderSize)}));

    // The version field tells the byte order apart; anything else is reported
    // as read little-endian (a LIP V1 file shows 5261644).
    if (GetU32(Raw.data(), boBigEndian) == LipV2Version)
        FByteOrder = boBigEndian;
    else
        FByteOrder = boLittleEndian;
    FHeader = DecodeHeader(Raw, FByteOrder);
    // The version is tested before the magic so that a file of another format version is reported
    // as such. FHeader has already been replaced by now, and a refused file leaves its header
    // values in the object.
    if (FHeader.Version != LipV2Version) throw ELipReadError(Format("Unsupported LIP version: %d", {FHeader.Version}));
    if (FHeader.Magic != LipV2Magic) throw ELipReadError(Format("Invalid LIP magic: $%8.8x", {FHeader.Magic}));
    // Each phoneme takes its code byte and a marker of 8 bytes, and one marker more closes the line.
    const int64_t Fits = std::max<int64_t>(Length - LipV2HeaderSize - LipV2MarkerSize, 0) / (1 + LipV2MarkerSize);
    // The limit on the count is LipV2MaxPhonemes, tested before any table is allocated. Fits only
    // chooses the wording: 106 bytes hold at most (106 - 44 - 8) / 9 = 6 phonemes. A count within
    // the limit but above Fits passes here and fails at the table reads below, with the message
    // from Cut.
    if (FHeader.NumPhonemes > LipV2MaxPhonemes)
        throw ELipReadError(
            FHeader.NumPhonemes > Fits
                ? Format("Invalid phoneme count: %s in %s, more than its %s bytes hold (%s at most; a LIP file has at "
                         "most %d)",
                         {std::to_string(FHeader.NumPhonemes), Shown, std::to_string(Length), std::to_string(Fits),
                          static_cast<int32_t>(LipV2MaxPhonemes)})
                : Format("Invalid phoneme count: %s in %s; a LIP file has at most %d",
                         {std::to_string(FHeader.NumPhonemes), Shown, static_cast<int32_t>(LipV2MaxPhonemes)}));
    // The sum cannot wrap around, since the count was limited just above.
    if (FHeader.NumMarkers != FHeader.NumPhonemes + 1) throw ELipReadError("Invalid marker count");

    // What a short table says: where the file ends and what its header calls for.
    const auto Cut = [&](const char* What) {
        // For 5 phonemes and 6 markers this is 44 + 5 + 6 * 8 = 97 bytes. The casts to 64 bits
        // keep the arithmetic signed and wide.
        const int64_t Needed = LipV2HeaderSize + int64_t{FHeader.NumPhonemes} +
                               int64_t{FHeader.NumMarkers} * static_cast<int64_t>(LipV2MarkerSize);
        return ELipReadError(
            Format("%s: %s ends after %s bytes; its header calls for %s phonemes and %s markers, %s "
                   "bytes",
                   {What, Shown, std::to_string(Length), std::to_string(FHeader.NumPhonemes),
                    std::to_string(FHeader.NumMarkers), std::to_string(Needed)}));
    };
    const size_t NumPhonemes = FHeader.NumPhonemes;
    FPhonemes.assign(NumPhonemes, TPhonemeEntry{});
    if (NumPhonemes > 0) {
        std::vector<uint8_t> Table(NumPhonemes);
        const int64_t Got = Stream.Read(Table.data(), static_cast<int64_t>(Table.size()));
        // Copied before the length is checked, so the codes that did arrive stay in the object
        // even though the load then throws; the others remain 0. A negative result from Read
        // counts as nothing read.
        for (size_t I = 0; I < static_cast<size_t>(std::max<int64_t>(Got, 0)); ++I) FPhonemes[I].Code = Table[I];
        if (Got != static_cast<int64_t>(Table.size())) throw Cut("Cannot read phoneme data");
    }

    const size_t NumMarkers = FHeader.NumMarkers;
    FMarkers.assign(NumMarkers, TMarkerEntry{});
    if (NumMarkers > 0) {
        std::vector<uint8_t> Table(NumMarkers * LipV2MarkerSize);
        const int64_t Got = Stream.Read(Table.data(), static_cast<int64_t>(Table.size()));
        // Only complete markers are decoded: if 20 bytes arrive, that is two markers, and the last
        // 4 bytes are ignored. As with the phonemes, the rest stay zero and the exception follows.
        const size_t Whole = static_cast<size_t>(std::max<int64_t>(Got, 0)) / LipV2MarkerSize;
        for (size_t I = 0; I < Whole; ++I) {
            const uint8_t* P = &Table[I * LipV2MarkerSize];
            FMarkers[I] = TMarkerEntry{GetU32(P, FByteOrder), GetU32(P + 4, FByteOrder)};
        }
        if (Got != static_cast<int64_t>(Table.size())) throw Cut("Cannot read marker data");
    }
    // Bytes after the last marker stay unread. Phoneme codes, marker types and the order of
    // positions are not examined while loading; IsValid and GameCheck look at those.
    return true;
}

bool TFalloutLipFileV2::SaveToFile(const std::string& FileName) {
    SaveFileAtomically(FileName, [this](TStream& Stream) { SaveToStream(Stream); });
    // The object takes the new name only after the save has returned, so an exception leaves the
    // old one.
    FFileName = FileName;
    return true;
}

bool TFalloutLipFileV2::SaveToStream(TStream& Stream) {
    // The counts are taken from the tables before the header is encoded, so they match what
    // follows it; this is why saving is not const. ACMFileLength is not adjusted and goes out as
    // it stands. No validity check is made, so a file with odd codes or types can be loaded and
    // written back.
    FHeader.NumPhonemes = RangeChecked<uint32_t>(FPhonemes.size());
    FHeader.NumMarkers = RangeChecked<uint32_t>(FMarkers.size());

    const auto Raw = EncodeHeader(FHeader, FByteOrder);
    if (Stream.Write(Raw.data(), LipV2HeaderSize) != LipV2HeaderSize)
        throw ELipWriteError("Cannot write LIP file header");

    if (!FPhonemes.empty()) {
        std::vector<uint8_t> Table(FPhonemes.size());
        for (size_t I = 0; I < FPhonemes.size(); ++I) Table[I] = FPhonemes[I].Code;
        if (Stream.Write(Table.data(), static_cast<int64_t>(Table.size())) != static_cast<int64_t>(Table.size()))
            throw ELipWriteError("Cannot write phoneme data");
    }

    if (!FMarkers.empty()) {
        std::vector<uint8_t> Table(FMarkers.size() * LipV2MarkerSize);
        for (size_t I = 0; I < FMarkers.size(); ++I) {
            // A marker is its type at byte 0 and its position at byte 4, the same layout that
            // LoadFromStream decodes.
            PutU32(&Table[I * LipV2MarkerSize], FMarkers[I].MarkerType, FByteOrder);
            PutU32(&Table[I * LipV2MarkerSize + 4], FMarkers[I].SampleOffset, FByteOrder);
        }
        if (Stream.Write(Table.data(), static_cast<int64_t>(Table.size())) != static_cast<int64_t>(Table.size()))
            throw ELipWriteError("Cannot write marker data");
    }
    return true;
}

// Judges the counts stored in the header, which a completed load, a save and FillGameForm leave
// equal to the table sizes. Byte order and ascending positions play no part here; GameCheck tests
// those.
bool TFalloutLipFileV2::IsValid() const {
    if (FHeader.Version != LipV2Version || FHeader.Magic != LipV2Magic) return false;
    if (FHeader.NumPhonemes > LipV2MaxPhonemes || FHeader.NumMarkers != FHeader.NumPhonemes + 1) return false;
    if (FHeader.VocMarker != VocSignature) return false;
    for (const TPhonemeEntry& P : FPhonemes)
        if (P.Code > LipV2MaxPhonemeCode) return false;
    for (const TMarkerEntry& M : FMarkers)
        if (M.MarkerType > 1) return false;
    if (!FMarkers.empty() && (FMarkers[0].MarkerType != 1 || FMarkers[0].SampleOffset != 0)) return false;
    return true;
}

// Gathers the problems instead of stopping at the first, and works from the real table sizes
// rather than the header's counts. Each test that reads a marker is guarded, so an empty object
// can be checked too.
std::vector<std::string> TFalloutLipFileV2::GameCheck() const {
    std::vector<std::string> Problems;
    if (FByteOrder != boBigEndian)
        Problems.push_back("The file is little-endian; the game reads only big-endian LIP files.");
    if (FPhonemes.empty()) Problems.push_back("The file has no phonemes; the game needs at least one.");
    if (MarkerCount() < LipGameMinMarkers)
        Problems.push_back(Format("The file has too few markers (%d); the game needs at least %d.",
                                  {MarkerCount(), LipGameMinMarkers}));
    if (FMarkers.size() != FPhonemes.size() + 1)
        Problems.push_back(Format("Phonemes: %d, markers: %d; the game needs one marker more than phonemes.",
                                  {PhonemeCount(), MarkerCount()}));

    int32_t BadCodes = 0;
    size_t FirstBadCode = 0;
    // The counter grows only for a bad code, because && skips the right side otherwise, and the
    // index is kept only while the counter was still 0. Codes 3, 200, 201 give BadCodes 2 and
    // FirstBadCode 1. The marker types below are counted the same way.
    for (size_t I = 0; I < FPhonemes.size(); ++I)
        if (FPhonemes[I].Code > LipV2MaxPhonemeCode && BadCodes++ == 0) FirstBadCode = I;
    if (BadCodes > 0)
        Problems.push_back(
            Format("Phoneme codes above 41: %d (the first is phoneme %u, code %d); the game knows "
                   "codes 0 to 41.",
                   {BadCodes, FirstBadCode, FPhonemes[FirstBadCode].Code}));

    int32_t BadTypes = 0;
    size_t FirstBadType = 0;
    for (size_t I = 0; I < FMarkers.size(); ++I)
        if (FMarkers[I].MarkerType > 1 && BadTypes++ == 0) FirstBadType = I;
    if (BadTypes > 0)
        Problems.push_back(Format("Markers of a type other than 0 or 1: %d (the first is marker %u, type %u).",
                                  {BadTypes, FirstBadType, FMarkers[FirstBadType].MarkerType}));

    if (!FMarkers.empty() && FMarkers[0].SampleOffset != 0)
        Problems.push_back(Format("Marker 0 is at position %u; the game needs it at 0.", {FMarkers[0].SampleOffset}));

    // Equal positions are accepted; only a step backwards is a problem. One report is enough, as a
    // single misplaced marker can upset several that follow: for 0, 500, 400, 300 only marker 2 is
    // named.
    for (size_t I = 1; I < FMarkers.size(); ++I)
        if (FMarkers[I].SampleOffset < FMarkers[I - 1].SampleOffset) {
            Problems.push_back(
                Format("Marker %u (position %u) lies before marker %u (position %u); positions "
                       "must never decrease.",
                       {I, FMarkers[I].SampleOffset, I - 1, FMarkers[I - 1].SampleOffset}));
            break;
        }

    // The length is compared in the same unit as the positions, so one second of speech in game
    // order needs 44100 in both places.
    if (!FMarkers.empty() && FHeader.ACMFileLength != FMarkers.back().SampleOffset)
        Problems.push_back(
            Format("The ACM file length %u differs from the last marker's position %u; they must "
                   "be equal.",
                   {FHeader.ACMFileLength, FMarkers.back().SampleOffset}));

    // The conversion trims trailing blanks, so a name made of spaces alone counts as empty as
    // well.
    if (CharArrayToString(FHeader.ACMFileName).empty())
        Problems.push_back("The ACM file name is empty; the game would play no voice.");

    if ((FHeader.Unknown1 & 1) != 0) Problems.push_back("Bit 0 of Unknown1 is set; the game would loop the speech.");
    return Problems;
}

TPhonemeEntry TFalloutLipFileV2::GetPhoneme(int32_t Index) const {
    if (Index < 0 || Index >= PhonemeCount()) throw ELipFormatError(Format("Phoneme index out of bounds: %d", {Index}));
    return FPhonemes[static_cast<size_t>(Index)];
}

TMarkerEntry TFalloutLipFileV2::GetMarker(int32_t Index) const {
    if (Index < 0 || Index >= MarkerCount()) throw ELipFormatError(Format("Marker index out of bounds: %d", {Index}));
    return FMarkers[static_cast<size_t>(Index)];
}

void TFalloutLipFileV2::SetMarkerType(int32_t Index, uint32_t Type) {
    if (Index < 0 || Index >= MarkerCount()) throw ELipFormatError(Format("Marker index out of bounds: %d", {Index}));
    FMarkers[static_cast<size_t>(Index)].MarkerType = Type;
}

// The same last position reads differently by byte order: 88200 is 2 seconds in a big-endian file
// and 1 second in a little-endian one. Calling SetByteOrder therefore changes the duration without
// touching a marker.
double TFalloutLipFileV2::GetDuration() const {
    if (FMarkers.empty() || FMarkers.back().SampleOffset == 0) return 0;
    return PositionSeconds(FMarkers.back().SampleOffset,
                           FByteOrder == boBigEndian ? LipGamePositionsPerSecond : LipLegacyOffsetsPerSecond);
}

void TFalloutLipFileV2::FromLipFrames(const TLipFrameArray& LipFrames, const std::string& ACMFileName,
                                      double AudioDuration) {
    // One segment per run of equal mouth states, placed at the running time of its first frame.
    std::vector<TGameSegment> Segments;
    const long double Rate = LipGamePositionsPerSecond;
    long double EndSeconds = 0;
    if (LipFrames.empty()) {
        // FillGameForm needs at least one segment, so an empty input becomes a closed mouth from
        // position 0.
        Segments.push_back(TGameSegment{GamePhonemeCode(msClosed), 0});
    } else {
        // The first frame's duration is used as the step for all of them; the frames' own start
        // times and later durations are not consulted, so the input has to be evenly spaced.
        const double Step = LipFrames.front().Duration;
        double Time = 0;
        for (size_t I = 0; I < LipFrames.size(); ++I) {
            // Frame 0 always opens a segment, later ones only where the mouth changes. Four frames
            // of 0.1 s, closed, closed, wide, wide, give segments at 0 and at 0.2 * 44100 = 8820,
            // with the end at 0.4 * 44100 = 17640.
            if (I == 0 || LipFrames[I].MouthState != LipFrames[I - 1].MouthState)
                Segments.push_back(
                    TGameSegment{GamePhonemeCode(LipFrames[I].MouthState), RoundTo<uint32_t>(Time * Rate)});
            Time = Time + Step;
        }
        EndSeconds = static_cast<long double>(LipFrames.size()) * Step;
    }
    // A known audio length takes precedence over the span of the frames, so that the last marker
    // matches the recording.
    if (AudioDuration > 0) EndSeconds = AudioDuration;
    FillGameForm(std::move(Segments), RoundTo<uint32_t>(EndSeconds * Rate), ACMFileName);
}

void TFalloutLipFileV2::FromPhonemeSegments(const TPhonemeSegmentArray& Segments, const std::string& ACMFileName,
                                            double AudioDuration) {
    const long double Rate = LipGamePositionsPerSecond;
    // A negative duration counts as 0. End is then 0, the loop below stops at its first segment,
    // and only the opening phoneme is left.
    const uint32_t End = RoundTo<uint32_t>(std::max(AudioDuration, 0.0) * Rate);
    // The game shows phoneme 0 from the start: the first one begins at 0 whatever its time.
    std::vector<TGameSegment> Game{TGameSegment{Segments.empty() ? uint8_t{0} : Segments.front().Code, 0}};
    for (size_t I = 1; I < Segments.size(); ++I) {
        const uint32_t Start = RoundTo<uint32_t>(std::max(Segments[I].Start, 0.0) * Rate);
        // Stopping here instead of skipping relies on segments sorted by start time: whatever
        // follows would lie beyond the end too.
        if (Start >= End) break;
        // A repeat of the current phoneme adds nothing; the segment already there simply runs on
        // from its earlier start.
        if (Segments[I].Code == Game.back().Code) continue;
        if (Start <= Game.back().Start) {
            // Two changes on one position: the later one wins.
            Game.back().Code = Segments[I].Code;
            // Replacing a code can make it equal to the segment before it, which would break the
            // rule that neighbours differ. With code 3 at 0, code 5 at 22050 and code 3 again at
            // 22050, the 5 becomes 3 and is then removed, leaving one segment of code 3 from 0.
            // The size test covers the first segment, which has none before it, and so Game never
            // becomes empty.
            if (Game.size() > 1 && Game[Game.size() - 2].Code == Game.back().Code) Game.pop_back();
            continue;
        }
        Game.push_back(TGameSegment{Segments[I].Code, Start});
    }
    FillGameForm(std::move(Game), End, ACMFileName);
}

void TFalloutLipFileV2::FromGamePositions(const std::vector<TPhonemeEntry>& Codes, const std::vector<uint32_t>& Starts,
                                          uint32_t End, const std::string& ACMFileName) {
    std::vector<TGameSegment> Game;
    // Codes and starts are paired by index up to the end of the shorter list; surplus entries are
    // ignored.
    for (size_t I = 0; I < Codes.size() && I < Starts.size(); ++I)
        Game.push_back(TGameSegment{Codes[I].Code, Starts[I]});
    // With no pairs at all, a single segment of code 0 satisfies FillGameForm, which reads the
    // last segment.
    if (Game.empty()) Game.push_back(TGameSegment{0, 0});
    FillGameForm(std::move(Game), End, ACMFileName);
}

// Common last step of the builders; it replaces both tables and the whole header. Segments must
// hold at least one entry, with starts ascending from 0 and End not below the last start: none of
// this is checked here, and the markers take the values as given.
void TFalloutLipFileV2::FillGameForm(std::vector<TGameSegment> Segments, uint32_t End, const std::string& ACMFileName) {
    FPhonemes.clear();
    FMarkers.clear();
    // The positions passed in count 44100 per second, so the object must be big-endian for saving,
    // GetDuration and ToLipFrames to read them correctly.
    FByteOrder = boBigEndian;

    FHeader.ACMFileName.fill('\0');
    const std::u16string Units = Utf8ToUtf16(ACMFileName);
    // Keeps the first 8 UTF-16 units and the low byte of each; the fill above leaves zeros after a
    // shorter name. A name of 9 letters loses its last one, and an extension is not removed, so
    // callers should pass the base name.
    for (size_t I = 0; I < Units.size() && I < FHeader.ACMFileName.size(); ++I)
        FHeader.ACMFileName[I] = static_cast<char>(static_cast<uint8_t>(Units[I] & 0xFF));

    // Every field as in the game's own files: nothing of a file loaded before carries over.
    FHeader.Version = LipV2Version;
    FHeader.Magic = LipV2Magic;
    FHeader.Unknown1 = 0;
    FHeader.Unknown2 = 0;
    FHeader.Unknown3 = 0;
    FHeader.VocMarker = VocSignature;

    // The game wants at least six markers: split the last segment into equal parts.
    if (Segments.size() + 1 < static_cast<size_t>(LipGameMinMarkers)) {
        // A copy, not a reference: push_back below may move the vector's storage, and back() would
        // no longer be the original segment.
        const TGameSegment Last = Segments.back();
        // Parts counts the original segment too, so one fewer is added. With segments at 0 and
        // 8820 and End 17640, Parts is 6 - 2 = 4 and the additions start at 11025, 13230 and
        // 15435. That makes 5 phonemes and, with the closing marker, 6 markers. The added parts
        // repeat the last code on purpose, so merging equal neighbours has to happen before this
        // point.
        const auto Parts = static_cast<int32_t>(LipGameMinMarkers - Segments.size());
        // Both values are widened before the subtraction; as unsigned integers, a start beyond End
        // would wrap to a huge span.
        const long double Span = static_cast<long double>(End) - static_cast<long double>(Last.Start);
        for (int32_t K = 1; K < Parts; ++K)
            Segments.push_back(TGameSegment{Last.Code, RoundTo<uint32_t>(Last.Start + Span * K / Parts)});
    }

    FPhonemes.reserve(Segments.size());
    FMarkers.reserve(Segments.size() + 1);
    for (const TGameSegment& S : Segments) {
        FPhonemes.push_back(TPhonemeEntry{S.Code});
        FMarkers.push_back(TMarkerEntry{1, S.Start});
    }
    // The closing marker has no phoneme of its own; it ends the last one and brings the markers to
    // one more than the phonemes. The header's ACM length takes the same value, the equality
    // GameCheck tests.
    FMarkers.push_back(TMarkerEntry{1, End});
    FHeader.ACMFileLength = End;
    FHeader.NumPhonemes = RangeChecked<uint32_t>(FPhonemes.size());
    FHeader.NumMarkers = RangeChecked<uint32_t>(FMarkers.size());
}

TLipFrameArray TFalloutLipFileV2::ToLipFrames() const {
    return FByteOrder == boBigEndian ? ToLipFramesGame() : ToLipFramesLegacy();
}

// Phoneme i lasts from marker i to marker i + 1.
TLipFrameArray TFalloutLipFileV2::ToLipFramesGame() const {
    TLipFrameArray Result;
    // One marker alone bounds no interval, so there is nothing to show.
    if (FMarkers.size() < 2) return Result;
    Result.reserve(FMarkers.size() - 1);
    for (size_t I = 0; I + 1 < FMarkers.size(); ++I) {
        // Each interval needs a phoneme; a table too short raises an error instead of being read
        // past its end.
        if (I >= FPhonemes.size()) throw ERangeError();
        // Markers at 0, 4410 and 44100 with two phonemes give one frame from 0 lasting 0.1 s and
        // one from 0.1 s lasting 0.9 s.
        const double Start = PositionSeconds(FMarkers[I].SampleOffset, LipGamePositionsPerSecond);
        const double End = PositionSeconds(FMarkers[I + 1].SampleOffset, LipGamePositionsPerSecond);
        const uint8_t Code = FPhonemes[I].Code;
        // The range test must come before the lookup, as the array holds known codes only; an
        // unknown code shows a closed mouth.
        const TMouthState State = Code <= LipV2MaxPhonemeCode ? GameFrameToState(PhonemeGameFrames[Code]) : msClosed;
        Result.push_back(TLipFrame{Start, State, static_cast<double>(FrameIntensity), SpanSeconds(Start, End)});
    }
    return Result;
}

// Little-endian files: marker 0 gives no frame, phoneme i - 1 starts at marker i,
// and the last one runs to the last marker, that is for no time at all.
TLipFrameArray TFalloutLipFileV2::ToLipFramesLegacy() const {
    TLipFrameArray Result;
    if (FMarkers.size() < 2) return Result;
    Result.reserve(FMarkers.size() - 1);
    for (size_t I = 1; I < FMarkers.size(); ++I) {
        if (I - 1 >= FPhonemes.size()) throw ERangeError();
        const double Start = PositionSeconds(FMarkers[I].SampleOffset, LipLegacyOffsetsPerSecond);
        // For the last marker GetDuration returns that marker's own time, so the span is 0 and
        // SpanSeconds shows 1/12 second. Markers at 0, 8820 and 88200 with two phonemes give a
        // frame at 0.1 s lasting 0.9 s and one at 1.0 s lasting 1/12 s. GetDuration uses the same
        // rate, since this method runs only for little-endian objects.
        const double End = I + 1 < FMarkers.size()
                               ? PositionSeconds(FMarkers[I + 1].SampleOffset, LipLegacyOffsetsPerSecond)
                               : GetDuration();
        const uint8_t Code = FPhonemes[I - 1].Code;
        const int32_t Group = Code <= LipV2MaxPhonemeCode ? PhonemeMouthGroups[Code] : -1;
        Result.push_back(
            TLipFrame{Start, MouthGroupToState(Group), static_cast<double>(FrameIntensity), SpanSeconds(Start, End)});
    }
    return Result;
}

std::string TFalloutLipFileV2::ExportDebugInfo() const {
    std::vector<std::string> Lines;
    Lines.push_back("=== Fallout LIP File V2 Debug Information ===");
    Lines.push_back("");
    // Control characters in the name are escaped so that they cannot break up the line-by-line
    // report.
    Lines.push_back(Format("File: %s", {EscapeControlCharacters(FFileName)}));
    Lines.push_back(Format("Version: %u", {FHeader.Version}));
    Lines.push_back(Format("Magic: $%8.8x", {FHeader.Magic}));
    // These two counts come from the header, while the lists below follow the tables. The two can
    // differ after a load that failed halfway.
    Lines.push_back(Format("Phoneme Count: %u", {FHeader.NumPhonemes}));
    Lines.push_back(Format("Marker Count: %u", {FHeader.NumMarkers}));
    Lines.push_back(Format("ACM File Length: %u bytes", {FHeader.ACMFileLength}));
    Lines.push_back(Format("ACM File Name: %s", {EscapeControlCharacters(CharArrayToString(FHeader.ACMFileName))}));
    Lines.push_back("");
    if (!FPhonemes.empty()) {
        Lines.push_back("--- Phonemes ---");
        Lines.push_back(Format("%-6s %-10s %-10s", {"Index", "Code", "Hex"}));
        // The listing stops after 100 entries and states the remainder, so 250 phonemes end with a
        // line for 150 more. The markers follow the same limit.
        for (int32_t I = 0; I < std::min(PhonemeCount(), 100); ++I) {
            const uint8_t Code = FPhonemes[static_cast<size_t>(I)].Code;
            Lines.push_back(Format("%-6d $%-9.2x $%-9.2x", {I, Code, Code}));
        }
        if (PhonemeCount() > 100) Lines.push_back(Format("... and %d more phonemes", {PhonemeCount() - 100}));
        Lines.push_back("");
    }
    if (!FMarkers.empty()) {
        Lines.push_back("--- Markers ---");
        Lines.push_back(Format("%-6s %-12s %-15s", {"Index", "Type", "Sample Offset"}));
        for (int32_t I = 0; I < std::min(MarkerCount(), 100); ++I) {
            const TMarkerEntry& M = FMarkers[static_cast<size_t>(I)];
            Lines.push_back(Format("%-6d %-12u %-15u", {I, M.MarkerType, M.SampleOffset}));
        }
        if (MarkerCount() > 100) Lines.push_back(Format("... and %d more markers", {MarkerCount() - 100}));
    }
    return JoinLines(Lines);
}

std::string TFalloutLipFileV2::ExportToJSON() const {
    // Fixed format settings keep the user's regional settings out of the JSON.
    const TFormatSettings& Json = InvariantFormatSettings();
    std::vector<std::string> Lines;
    Lines.push_back("{");
    Lines.push_back(Format("  \"version\": %u,", {FHeader.Version}, Json));
    Lines.push_back(Format("  \"phonemeCount\": %u,", {FHeader.NumPhonemes}, Json));
    Lines.push_back(Format("  \"markerCount\": %u,", {FHeader.NumMarkers}, Json));
    Lines.push_back(Format("  \"acmFileLength\": %u,", {FHeader.ACMFileLength}, Json));
    // The name is free text, so it is escaped first and joined directly instead of passing through
    // a format string.
    Lines.push_back("  \"acmFileName\": \"" + JsonEscape(CharArrayToString(FHeader.ACMFileName)) + "\",");
    Lines.push_back("  \"phonemes\": [");
    for (size_t I = 0; I < FPhonemes.size(); ++I) {
        Lines.push_back(Format("    %d", {FPhonemes[I].Code}, Json));
        // The comma goes on a line of its own and only between entries, because JSON allows none
        // after the last. An empty table leaves an empty array.
        if (I + 1 < FPhonemes.size()) Lines.push_back(",");
    }
    Lines.push_back("  ],");
    Lines.push_back("  \"markers\": [");
    for (size_t I = 0; I < FMarkers.size(); ++I) {
        Lines.push_back(
            Format("    {\"type\": %u, \"offset\": %u}", {FMarkers[I].MarkerType, FMarkers[I].SampleOffset}, Json));
        if (I + 1 < FMarkers.size()) Lines.push_back(",");
    }
    Lines.push_back("  ]");
    Lines.push_back("}");
    return JoinLines(Lines);
}

std::string TFalloutLipFileV2::ExportHexDump() {
    TMemoryStream Stream;
    // Going through the normal save gives the very bytes a file would get, in the object's byte
    // order, and updates the header's counts on the way.
    SaveToStream(Stream);
    const std::vector<uint8_t>& Bytes = Stream.Bytes();
    std::vector<std::string> Lines;
    Lines.push_back("--- LIP V2 Hex Dump ---");
    Lines.push_back(Format("Total Size: %d bytes", {static_cast<int64_t>(Bytes.size())}));
    Lines.push_back("");
    for (size_t Row = 0; Row < Bytes.size(); Row += 16) {
        if (Row > 0) Lines.push_back("");
        std::string Line = Format("%4.4x: ", {static_cast<int64_t>(Row)});
        // The last row may be shorter than 16 bytes, hence the min. A 97-byte file gives six full
        // rows and a seventh, labelled 0060, with a single byte.
        for (size_t I = Row; I < std::min(Row + 16, Bytes.size()); ++I) Line += Format("%2.2x ", {Bytes[I]});
        Lines.push_back(std::move(Line));
    }
    return JoinLines(Lines);
}

}  // namespace quorvane
