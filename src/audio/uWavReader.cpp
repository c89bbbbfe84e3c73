/*
 * Checks a WAV file held in memory and turns its samples into an audio buffer. Reading the header
 * gathers the chunks' facts into the reader's fields and records the first reason for refusal as a
 * message in FProblem; apart from a header that is too short, bad content raises nothing at that
 * stage. A load runs the same header pass again on its stream, raises the stored message if there
 * is one, then seeks to the data chunk found by the walk and converts its bytes. FFormatTag,
 * FDataOffset and FAudioBytes carry the result from the header pass to the load.
 */
#include "audio/uWavReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "audio/uRecordingLimits.h"
#include "base/ByteOrder.h"
#include "base/ByteSpanStream.h"
#include "base/DelphiFormat.h"
#include "base/PathRules.h"
#include "base/Rounding.h"

namespace quorvane {

namespace {

constexpr uint16_t TagPcm = 0x0001;
constexpr uint16_t TagFloat = 0x0003;
// With this tag the real format stands in the sub-format GUID, so WalkChunks replaces it in
// FFormatTag where it can, while FHeader.AudioFormat keeps it.
constexpr uint16_t TagExtensible = 0xFFFE;
constexpr int64_t MinimumFile = 44;  // RIFF header, a 16-byte format chunk and a data chunk header
constexpr int64_t SniffBytes = 64;   // enough to tell the other audio formats (and text) apart
// Length of an extensible format chunk: WalkChunks reads no more than this of a 'fmt ' chunk and
// demands all of it when the tag is TagExtensible.
constexpr int64_t FmtBytesRead = 40;
// The sub-format GUIDs of WAVE_FORMAT_EXTENSIBLE that stand for a plain tag
// end in these bytes; the tag is their first two.
constexpr uint8_t SubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Compares exactly four bytes without a terminator, so P needs four readable bytes and case and
// trailing spaces count: "fmt " is not "fmt_".
bool IdIs(const void* P, const char* Id) { return std::memcmp(P, Id, 4) == 0; }

// Tells an id from a pad byte and what follows it; four printable ASCII characters pass, even when
// the id is one this reader does not know.
bool IsChunkId(const uint8_t* P) {
    return std::all_of(P, P + 4, [](uint8_t C) { return C >= 0x20 && C < 0x7F; });
}

// For messages only: an unprintable byte becomes '?', so a damaged id of 'a', 0, 'b', 'c' shows as
// "a?bc".
std::string IdText(const uint8_t* P) {
    std::string Id;
    for (int I = 0; I < 4; ++I) Id += P[I] >= 0x20 && P[I] < 0x7F ? static_cast<char>(P[I]) : '?';
    return Id;
}

// Needs 44 readable bytes and takes the fields at fixed offsets, as if a 16-byte format chunk and
// the data chunk came first. For a RIFF/WAVE file ReadHeader keeps just the first three fields,
// since other chunks may stand in between.
TWavHeader RawHeader(const uint8_t* B) {
    TWavHeader H{};
    std::memcpy(H.RiffId, B, 4);
    H.FileSize = GetU32(B + 4, boLittleEndian);
    std::memcpy(H.WaveId, B + 8, 4);
    std::memcpy(H.FmtId, B + 12, 4);
    H.FmtSize = GetU32(B + 16, boLittleEndian);
    H.AudioFormat = GetU16(B + 20, boLittleEndian);
    H.NumChannels = GetU16(B + 22, boLittleEndian);
    H.SampleRate = GetU32(B + 24, boLittleEndian);
    H.ByteRate = GetU32(B + 28, boLittleEndian);
    H.BlockAlign = GetU16(B + 32, boLittleEndian);
    H.BitsPerSample = GetU16(B + 34, boLittleEndian);
    std::memcpy(H.DataId, B + 36, 4);
    H.DataSize = GetU32(B + 40, boLittleEndian);
    return H;
}

// One way out for a file we cannot read: ffmpeg reads all of these and
// writes what the game itself plays.
std::string ConvertHint(const std::string& FileName) {
    // The suffix keeps the output apart from the input even when that is already a .wav: voice.wav
    // becomes voice-pcm.wav.
    return Format("Convert it first, for example: ffmpeg -i \"%s\" -ac 1 -ar 22050 -c:a pcm_s16le \"%s\"",
                  {FileName, ChangeFileExt(FileName, "") + "-pcm.wav"});
}

// What a file that is not RIFF/WAVE is, by its first bytes; empty when unknown.
std::string OtherFormat(const uint8_t* B) {
    if (std::memcmp(B, "ID3", 3) == 0) return "an MP3 file";
    // An MPEG frame starts with eleven set bits, and the two layer bits under mask 0x06 are zero
    // in AAC's ADTS header. So FF F1 gives AAC (F1 & 06 = 0) and FF FB gives MP3 (FB & 06 = 2).
    if (B[0] == 0xFF && (B[1] & 0xE0) == 0xE0) return (B[1] & 0x06) == 0 ? "an AAC file" : "an MP3 file";
    if (IdIs(B, "OggS")) return "an Ogg file (Vorbis or Opus)";
    if (IdIs(B, "fLaC")) return "a FLAC file";
    if (IdIs(B, "FORM") && (IdIs(B + 8, "AIFF") || IdIs(B + 8, "AIFC"))) return "an AIFF file";
    if (IdIs(B, "RIFX")) return "a RIFX file (big-endian)";
    // ReadHeader asks only after its RIFF-and-WAVE test failed, so a file that gets here has
    // another form type, such as 'AVI '.
    if (IdIs(B, "RIFF")) return "a RIFF file of type '" + IdText(B + 8) + "'";
    // The id comes second here because an MP4 box begins with its four-byte size.
    if (IdIs(B + 4, "ftyp")) return "an MP4 or M4A file";
    if (IdIs(B, ".snd")) return "an AU file";
    return {};
}

// One control byte other than tab, line feed, carriage return or form feed rules text out. Bytes
// from 0x80 up pass, so UTF-8 letters outside ASCII still count as text. Only the Size bytes
// really read may be tested, as the zeros behind them would fail.
bool LooksLikeText(const uint8_t* B, int64_t Size) {
    int64_t I = Size >= 3 && B[0] == 0xEF && B[1] == 0xBB && B[2] == 0xBF ? 3 : 0;
    for (; I < Size; ++I)
        if ((B[I] < 0x20 && B[I] != '\t' && B[I] != '\n' && B[I] != '\r' && B[I] != '\f') || B[I] == 0x7F) return false;
    return true;
}

// Reads at any position through a window of the stream, so walking a file
// of many small chunks costs a system call per window, not per chunk.
class TWindowReader {
public:
    // Keeps a reference, so the stream must outlive the reader; its position moves with each
    // refill, and users of the stream must seek again afterwards.
    explicit TWindowReader(TStream& Stream) : FStream(Stream) {}

    // Bytes read at Pos, fewer at the end of the stream.
    int64_t ReadAt(int64_t Pos, void* Out, int64_t Count) {
        // Refills unless the whole request lies in the window. With a window over bytes 0 to
        // 65535, 8 bytes at 65530 would end at 65538, so a new window starts at 65530.
        if (Pos < FStart || Pos + Count > FStart + static_cast<int64_t>(FWindow.size())) {
            FWindow.resize(static_cast<size_t>(std::max<int64_t>(Count, WindowBytes)));
            FStream.SetPosition(Pos);
            const int64_t Got = FStream.Read(FWindow.data(), static_cast<int64_t>(FWindow.size()));
            // Shrinks the window to what arrived, so its size marks the end of valid bytes; a
            // negative result counts as nothing read.
            FWindow.resize(static_cast<size_t>(std::max<int64_t>(Got, 0)));
            FStart = Pos;
        }
        // After a refill at the end of the stream fewer than Count bytes may be there: with 5 left
        // and 8 wanted, Have is 5 and the rest of Out stays untouched. Callers must compare the
        // result with Count.
        const int64_t Have = std::clamp<int64_t>(FStart + static_cast<int64_t>(FWindow.size()) - Pos, 0, Count);
        std::memcpy(Out, FWindow.data() + (Pos - FStart), static_cast<size_t>(Have));
        return Have;
    }

private:
    static constexpr int64_t WindowBytes = int64_t{64} * 1024;
    TStream& FStream;
    // Stream position of the window's first byte. The window starts empty, so the first request
    // for any bytes causes a read.
    int64_t FStart = 0;
    std::vector<uint8_t> FWindow;
};

// The name of a compressed (or unknown) format tag; empty for one we do not know.
std::string CodecName(uint16_t Tag) {
    // Serves the messages and FormatName only; which formats load is decided by TagPcm and
    // TagFloat, so a new name here makes nothing readable.
    switch (Tag) {
        case 0x0002:
            return "Microsoft ADPCM";
        case 0x0006:
            return "A-law";
        case 0x0007:
            return "mu-law";
        case 0x0011:
            return "IMA ADPCM";
        case 0x0031:
            return "GSM 6.10";
        case 0x0050:
            return "MPEG";
        case 0x0055:
            return "MP3";
        case 0x0160:
        case 0x0161:
        case 0x0162:
            return "WMA";
        case 0x2000:
            return "AC-3";
        default:
            return {};
    }
}

}  // namespace

std::vector<uint8_t> ReadWavFileBytes(const std::string& FileName) {
    // Tested first so that a missing file gets its own message as an EWavReadError; of the read
    // failures below only the one for size is translated.
    if (!FileExists(FileName)) throw EWavReadError(Format("File not found: %s", {FileName}));
    try {
        return ReadFileBytes(FileName, MostRecordingFileBytes);
    } catch (const EFTooLargeError& E) {
        throw EWavReadError(
            Format("Invalid or unsupported WAV format: %s holds %s bytes; files of at most %s bytes "
                   "are read. Split the recording into the lines the game plays.",
                   {FileName, std::to_string(E.Size()), std::to_string(MostRecordingFileBytes)}));
    }
}

TWavReader::TWavReader(const std::string& AFileName) : TWavReader(ReadWavFileBytes(AFileName), AFileName) {}

// The bytes move into the member before the header pass, because the stream works on FBytes. Only
// a file of fewer than 44 bytes makes ReadHeader throw here; other faults of the content wait in
// FProblem for CheckFormat.
TWavReader::TWavReader(std::vector<uint8_t> Bytes, std::string AFileName)
    : FFileName(std::move(AFileName)), FBytes(std::move(Bytes)) {
    TByteSpanStream Stream(FBytes);
    ReadHeader(Stream);
}

// Uses FFormatTag, not the header's own tag, so an extensible file with a PCM sub-format passes.
// Bit depths depend on the format: 64 bits is fine as float but not as PCM, and 16 bits the other
// way round.
bool TWavReader::IsFormatSupported() const {
    if (FHeader.NumChannels == 0 || FHeader.NumChannels > MostChannels) return false;
    const uint16_t Bits = FHeader.BitsPerSample;
    if (FFormatTag == TagPcm) return Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32;
    if (FFormatTag == TagFloat) return Bits == 32 || Bits == 64;
    return false;
}

void TWavReader::CheckFormat() const {
    if (!FProblem.empty()) throw EWavReadError(FProblem);
}

std::string TWavReader::FormatName() const {
    if (FFormatTag == TagPcm) return "PCM";
    if (FFormatTag == TagFloat) return "IEEE float";
    const std::string Codec = CodecName(FFormatTag);
    // A tag without a name is shown as four hex digits, for example "format 0x0092".
    return Codec.empty() ? Format("format 0x%4.4x", {FFormatTag}) : Codec;
}

// Starts a new stream over the kept bytes each time, so it can be called repeatedly and does not
// touch the disk.
std::unique_ptr<TAudioBuffer> TWavReader::LoadToBuffer() {
    TByteSpanStream Stream(FBytes);
    return LoadFromStream(Stream);
}

// Replaces the header facts in this object with those of the given stream, so the getters describe
// that stream afterwards, even when CheckFormat then refuses it.
std::unique_ptr<TAudioBuffer> TWavReader::LoadFromStream(TStream& Stream) {
    ReadHeader(Stream);
    CheckFormat();
    const int32_t Rate = SampleRate();
    (void)Duration();  // fails where the file's information would, so both report alike
    // The cast cannot lose anything: ReadHeader sets FProblem for more than 2147483647 bytes, and
    // CheckFormat has raised it by now.
    const auto Size = static_cast<int32_t>(FAudioBytes);
    // The chunk walk leaves the stream wherever its last window ended, so the position must be set
    // before samples are read.
    Stream.SetPosition(FDataOffset);
    auto Buffer = std::make_unique<TAudioBuffer>();
    const int32_t Bits = BitsPerSample();
    if (FFormatTag == TagPcm && Channels() == 1 && (Bits == 8 || Bits == 16)) {
        // Straight from the stream into samples of the file's own width.
        if (!Buffer->LoadFromPCMStream(Stream, Size, Rate, Bits, Channels())) throw EWavReadError(ShortData());
        return Buffer;
    }
    // Every other accepted layout (24 and 32 bits, float, several channels) is read whole into
    // memory first and converted from complete frames.
    std::vector<uint8_t> Data(static_cast<size_t>(Size));
    // FAudioBytes was already limited to what the stream's size allows, so a shorter read means
    // the stream delivered less than it had announced.
    if (Stream.Read(Data.data(), Size) < Size) throw EWavReadError(ShortData());
    Buffer->LoadFromFrames(Data.data(), Size, Rate, Bits, Channels(), FFormatTag == TagFloat);
    return Buffer;
}

std::string TWavReader::ShortData() const {
    return Format(
        "Failed to read WAV data: %s ended before its %s bytes of audio were read (the file changed or "
        "could not be read)",
        {FFileName, std::to_string(FAudioBytes)});
}

// Bytes divided by bytes per second: 88200 bytes of mono 16-bit audio at 22050 Hz give 88200 /
// (22050 x 1 x 2) = 2 seconds. It follows FAudioBytes, so a file that is cut short reports the
// length that is present.
double TWavReader::Duration() const {
    if (FHeader.SampleRate == 0) return 0;
    // At most 2^32 x 2^16 x 2^13: no overflow in 64 bits.
    const uint64_t Divisor = uint64_t{FHeader.SampleRate} * FHeader.NumChannels * (FHeader.BitsPerSample / 8u);
    // A divisor of 0 gives an infinity or NaN, not an error.
    return static_cast<double>(static_cast<long double>(FAudioBytes) / static_cast<long double>(Divisor));
}

int32_t TWavReader::SampleRate() const { return RangeChecked<int32_t>(FHeader.SampleRate); }

void TWavReader::ReadHeader(TStream& Stream) {
    // The stream need not begin at 0: the walk starts from this position, while End and
    // FDataOffset are positions in the whole stream.
    const int64_t Start = Stream.Position();
    const int64_t End = Stream.Size();
    // Zero-filled, because a file of 44 to 63 bytes is accepted and leaves the tail unread.
    uint8_t Head[SniffBytes] = {};
    const int64_t Got = Stream.Read(Head, SniffBytes);
    if (Got < MinimumFile)
        throw EWavReadError(Got <= 0 ? Format("Invalid WAV file: cannot read header: %s is empty", {FFileName})
                                     : Format("Invalid WAV file: cannot read header: %s ends after %d bytes; a WAV "
                                              "header takes at least 44",
                                              {FFileName, Got}));

    // The same object may read several headers, so all results of the previous one are cleared; a
    // warning or problem left over would be reported for the wrong data. The throw above comes
    // earlier and leaves the previous facts in place.
    FIsValid = false;
    FProblem.clear();
    FWarnings.clear();
    FDataOffset = 0;
    FHeader = RawHeader(Head);
    FFormatTag = FHeader.AudioFormat;
    FAudioBytes = FHeader.DataSize;

    const bool Riff = IdIs(Head, "RIFF") || IdIs(Head, "RF64") || IdIs(Head, "BW64");
    if (!Riff || !IdIs(Head + 8, "WAVE")) {
        const std::string Other = OtherFormat(Head);
        if (!Other.empty())
            FProblem = Format("Invalid or unsupported WAV format: %s is %s, not a WAV file. %s",
                              {FFileName, Other, ConvertHint(FFileName)});
        else if (LooksLikeText(Head, Got))
            FProblem =
                Format("Invalid or unsupported WAV format: %s holds text, not audio. Choose the recording itself.",
                       {FFileName});
        else
            FProblem = Format(
                "Invalid or unsupported WAV format: %s does not begin with RIFF and WAVE, so it is not a WAV file. %s",
                {FFileName, ConvertHint(FFileName)});
        // Leaves FHeader with the file's first 44 bytes as they are and FIsValid false; the tag
        // and byte count also come from those raw fields.
        return;
    }

    // From here on the header holds what the chunks say.
    const TWavHeader Raw = FHeader;
    // Zeroed so that a field whose chunk is not found reads 0 rather than whatever stood at its
    // usual offset.
    FHeader = TWavHeader{};
    std::memcpy(FHeader.RiffId, Raw.RiffId, 4);
    FHeader.FileSize = Raw.FileSize;
    std::memcpy(FHeader.WaveId, Raw.WaveId, 4);
    FFormatTag = 0;
    FAudioBytes = 0;
    uint64_t Claimed = 0;
    int64_t Present = 0;
    WalkChunks(Stream, Start, End, Claimed, Present);
    if (!FProblem.empty()) return;

    if (FFormatTag != TagPcm && FFormatTag != TagFloat) {
        const std::string Codec = CodecName(FFormatTag);
        // FFormatTag still being TagExtensible means WalkChunks could not take a plain tag from
        // the sub-format. Otherwise the tag is named if known: 0x0055 gives "MP3 compressed audio
        // (format tag 0x0055)".
        const std::string What = FHeader.AudioFormat == TagExtensible && FFormatTag == TagExtensible
                                     ? std::string("audio of a WAVE_FORMAT_EXTENSIBLE sub-format it does not know")
                                 : Codec.empty()
                                     ? Format("audio in format 0x%4.4x", {FFormatTag})
                                     : Format("%s compressed audio (format tag 0x%4.4x)", {Codec, FFormatTag});
        FProblem = Format(
            "Invalid or unsupported WAV format: %s holds %s; only uncompressed PCM and float WAV files are read. %s",
            {FFileName, What, ConvertHint(FFileName)});
        return;
    }
    // Set before the checks below, so a file with an odd bit depth, rate or length is valid and
    // yet refused by CheckFormat.
    FIsValid = true;

    // Bytes of one sample for all channels: stereo at 16 bits gives 4. It is 0 for no channels or
    // fewer than 8 bits, which is why the next statement tests it before dividing; those files are
    // refused only afterwards.
    const int64_t FrameBytes = static_cast<int64_t>(FHeader.NumChannels) * (FHeader.BitsPerSample / 8);
    // A claim that fits is used as it stands; a larger one is cut to the whole frames present.
    // With 1000 bytes claimed, 503 present and 4-byte frames, 503 / 4 = 125 frames, so 500 bytes.
    FAudioBytes = Claimed <= static_cast<uint64_t>(Present) ? static_cast<int64_t>(Claimed)
                  : FrameBytes > 0                          ? Present / FrameBytes * FrameBytes
                                                            : Present;
    if (!IsFormatSupported()) {
        FProblem = Format(
            "Unsupported WAV format: %d channels, %d bits/sample (%s) in %s; the samples read are PCM of 8, 16, 24 "
            "or 32 bits or float of 32 or 64 bits, with 1 to %d channels. %s",
            {FHeader.NumChannels, FHeader.BitsPerSample, FormatName(), FFileName, static_cast<int32_t>(MostChannels),
             ConvertHint(FFileName)});
        return;
    }

    const uint32_t Rate = FHeader.SampleRate;
    if (Rate < LowestSampleRate || Rate > HighestSampleRate) {
        FProblem = Format(
            "Invalid or unsupported WAV format: %s gives a sample rate of %s Hz; recordings of %d to %d "
            "Hz are read.",
            {FFileName, std::to_string(Rate), static_cast<int32_t>(LowestSampleRate),
             static_cast<int32_t>(HighestSampleRate)});
        // A rate of 0 gets no conversion hint, since a converter would have no rate to work from
        // either.
        if (Rate > 0) FProblem += " " + ConvertHint(FFileName);
        return;
    }

    // Used in the message or warning chosen below. FrameBytes is at least 1 from here on, because
    // IsFormatSupported demands a channel and 8 bits or more, so the length test can divide by it.
    // A shortfall is only a warning when at least one whole frame is left; the earlier branches
    // refuse the file.
    const std::string Shortfall = Format("the header claims %s bytes of audio, %s are present",
                                         {std::to_string(Claimed), std::to_string(Present)});
    // The sample buffer counts in 32 bits.
    if (FAudioBytes > std::numeric_limits<int32_t>::max())
        FProblem = Format(
            "Invalid or unsupported WAV format: %s holds %s bytes of audio; at most 2147483647 (2 GiB) are read. Split "
            "the recording into the lines the game plays.",
            {FFileName, std::to_string(FAudioBytes)});
    else if (FAudioBytes / FrameBytes > LongestRecordingSeconds * Rate)
        FProblem = Format(
            "Invalid or unsupported WAV format: %s lasts %.1f seconds; recordings of at most %d minutes (%d seconds) "
            "are read. Split it into the lines the game plays.",
            {FFileName, Duration(), LongestRecordingMinutes, static_cast<int32_t>(LongestRecordingSeconds)},
            InvariantFormatSettings());
    else if (Claimed == 0)
        FProblem = Format("%s: no audio data", {FFileName});
    else if (FAudioBytes < FrameBytes)
        FProblem = Claimed > static_cast<uint64_t>(Present)
                       ? Format("%s: no audio data (%s)", {FFileName, Shortfall})
                       : Format("%s: no audio data (%d bytes, less than one sample frame of %d bytes)",
                                {FFileName, FAudioBytes, FrameBytes});
    else if (Claimed > static_cast<uint64_t>(Present))
        FWarnings.push_back(Shortfall);
}

// Visits the chunks in file order and stops at the first 'data'. It either fills Claimed, Present
// and FDataOffset or sets FProblem, so the caller has to look at FProblem before using the other
// results.
void TWavReader::WalkChunks(TStream& Stream, int64_t Start, int64_t End, uint64_t& Claimed, int64_t& Present) {
    // RF64 and BW64 keep sizes of 4 GiB and more in a ds64 chunk; their 32-bit fields then read 0xFFFFFFFF.
    const bool Wide = !IdIs(FHeader.RiffId, "RIFF");
    bool HasDs64 = false;
    uint64_t Ds64DataSize = 0;
    bool HasFmt = false;
    TWindowReader Reader(Stream);
    // Skips the RIFF id, the size field and the WAVE id; the file's own size field plays no part
    // in the walk, which is bounded by End.
    int64_t Pos = Start + 12;
    while (End - Pos >= 8) {
        uint8_t Chunk[8];
        if (Reader.ReadAt(Pos, Chunk, 8) < 8) break;
        const uint32_t Size = GetU32(Chunk + 4, boLittleEndian);
        const int64_t Body = Pos + 8;

        // Handled before the size check further down, so a data chunk that claims more than the
        // file holds is still accepted and cut later; any other chunk like that ends the walk with
        // a problem.
        if (IdIs(Chunk, "data")) {
            std::memcpy(FHeader.DataId, "data", 4);
            FHeader.DataSize = Size;
            if (!HasFmt) {
                // A misspelt 'fmt ' chunk ("fmt_") is no format chunk at all: say so rather than that it comes late.
                bool FmtFollows = false;
                // Looks through the chunk headers behind the data just to choose the message. Each
                // step advances by at least 8 bytes, so it ends even when sizes are 0, and a data
                // size beyond the file skips it altogether.
                for (int64_t After = Body + Size + (Size % 2); !FmtFollows && End - After >= 8;) {
                    uint8_t Next[8];
                    if (Reader.ReadAt(After, Next, 8) < 8) break;
                    FmtFollows = IdIs(Next, "fmt ");
                    After += 8 + static_cast<int64_t>(GetU32(Next + 4, boLittleEndian)) +
                             (GetU32(Next + 4, boLittleEndian) % 2);
                }
                FProblem =
                    FmtFollows
                        ? Format(
                              "Invalid WAV file: %s has its 'data' chunk before its 'fmt ' chunk, so the format of "
                              "its samples is not known where they begin. %s",
                              {FFileName, ConvertHint(FFileName)})
                        : Format("Invalid WAV file: %s has no 'fmt ' chunk, so the format of its samples is unknown.",
                                 {FFileName});
                return;
            }
            // The 64-bit size counts only when the 32-bit field holds its marker and a ds64 chunk
            // came earlier; otherwise the field itself is the claim.
            Claimed = Wide && HasDs64 && Size == 0xFFFFFFFFu ? Ds64DataSize : Size;
            // Everything up to the end of the stream, including chunks behind the data; ReadHeader
            // takes the claim instead whenever that is smaller.
            Present = End - Body;
            FDataOffset = Body;
            return;
        }
        if (Size > End - Body) {
            FProblem = Format(
                "Invalid WAV file: %s: its '%s' chunk at byte %s claims %s bytes, but only %s follow; the file is cut "
                "short or damaged.",
                {FFileName, IdText(Chunk), std::to_string(Pos - Start), std::to_string(Size),
                 std::to_string(End - Body)});
            return;
        }
        // The first format chunk wins; a later one falls through and is skipped like an unknown
        // chunk.
        if (IdIs(Chunk, "fmt ") && !HasFmt) {
            HasFmt = true;
            uint8_t Fmt[FmtBytesRead] = {};
            // A chunk of 16 or 18 bytes is read at its own length and the rest of Fmt stays zero;
            // a longer one is read up to 40 bytes and skipped by its full Size.
            const int64_t Want = std::min<int64_t>(Size, FmtBytesRead);
            if (Size < 16 || Reader.ReadAt(Body, Fmt, Want) < Want) {
                FProblem = Format("Invalid WAV file: %s has a 'fmt ' chunk of %s bytes; it needs at least 16.",
                                  {FFileName, std::to_string(Size)});
                return;
            }
            std::memcpy(FHeader.FmtId, "fmt ", 4);
            FHeader.FmtSize = Size;
            FHeader.AudioFormat = GetU16(Fmt, boLittleEndian);
            FHeader.NumChannels = GetU16(Fmt + 2, boLittleEndian);
            FHeader.SampleRate = GetU32(Fmt + 4, boLittleEndian);
            FHeader.ByteRate = GetU32(Fmt + 8, boLittleEndian);
            FHeader.BlockAlign = GetU16(Fmt + 12, boLittleEndian);
            FHeader.BitsPerSample = GetU16(Fmt + 14, boLittleEndian);
            FFormatTag = FHeader.AudioFormat;
            if (FFormatTag == TagExtensible) {
                if (Size < FmtBytesRead) {
                    FProblem = Format(
                        "Invalid WAV file: %s has a WAVE_FORMAT_EXTENSIBLE 'fmt ' chunk of %s bytes; it needs 40.",
                        {FFileName, std::to_string(Size)});
                    return;
                }
                // The container's bits decide the layout; fewer valid bits are simply quieter.
                if (std::memcmp(Fmt + 26, SubFormatTail, sizeof SubFormatTail) == 0)
                    FFormatTag = GetU16(Fmt + 24, boLittleEndian);
            }
        } else if (IdIs(Chunk, "ds64") && Wide && Size >= 16) {
            uint8_t Ds64[16];
            if (Reader.ReadAt(Body, Ds64, 16) == 16) {
                HasDs64 = true;
                // The data size is the second 64-bit value of the chunk, hence offset 8 and the
                // minimum of 16 bytes.
                Ds64DataSize = GetU64(Ds64 + 8, boLittleEndian);
            }
        }
        int64_t Next = Body + Size;
        // An odd chunk is followed by a pad byte (zero); a few writers leave it
        // out, and then the next chunk's id stands where the pad should be.
        if (Size % 2 == 1 && End - Next >= 9) {
            // One possible pad byte and the next id. A 5-byte chunk whose body starts at 108 ends
            // at 113: a zero there moves Next to 114, while "data" standing at 113 keeps it at
            // 113.
            uint8_t Ids[5];
            if (Reader.ReadAt(Next, Ids, 5) == 5 && (Ids[0] == 0 || !IsChunkId(Ids))) ++Next;
        } else if (Size % 2 == 1) {
            // At most 8 bytes are left, too few for a pad and another chunk header, so the step
            // past the pad ends the loop.
            ++Next;
        }
        Pos = Next;
    }
    FProblem = HasFmt ? Format("Invalid WAV file: %s has no 'data' chunk, so it holds no audio.", {FFileName})
                      : Format("Invalid WAV file: %s has no 'fmt ' chunk, so the format of its samples is unknown.",
                               {FFileName});
}

}  // namespace quorvane
