/*
 * Drives TWavReader with WAV files assembled byte by byte, and checks what it reports about a
 * header, which samples it decodes and the full text of its refusals. The fixture writes the bytes
 * into a directory of its own; the reader takes them in its constructor, and the load methods
 * decode them or throw. Three parameterised suites run tables of plain files, unusual layouts and
 * rejected files through that path. Expected messages hold placeholders that the fixture replaces
 * with the real path. Limits on size and reading are tested with a stream that counts requests and
 * can claim a length it does not hold.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include "audio/uWavReader.h"
#include "base/Exceptions.h"
#include "base/Streams.h"
#include "support/Throws.h"
#include "support/WavBytes.h"

using namespace quorvane;
using test::Chunk;
using test::FmtChunk;
using test::Join;
using test::RiffFile;
using test::TBytes;
using test::TWavFields;
using test::WavBytes;

namespace {

class WavReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the directories of different tests apart. For a parameterised test
        // it contains a slash, as in LoadsMonoPcm/Mono16At22050, so the path gains a level and
        // create_directories is needed rather than create_directory.
        Dir = std::filesystem::temp_directory_path() /
              ("quorvane-wav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Returns the path as the string the reader is given, so tests can compare it with FileName()
    // and with messages. The stream is a temporary and is closed before the return, so the reader
    // finds the whole file. A second call with the same name replaces the first file.
    std::string Write(const std::vector<uint8_t>& Bytes, const std::string& Name = "voice.wav") const {
        const std::string Path = (Dir / Name).string();
        std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
        return Path;
    }
    // {file} in a message stands for the path of voice.wav, {stem} for it without ".wav".
    [[nodiscard]] std::string Fill(std::string Message) const {
        // Must stay the default name in Write. Dropping the last four characters for {stem} relies
        // on the ending .wav.
        const std::string File = (Dir / "voice.wav").string();
        // Each replacement searches again from the start of the message, so several placeholders
        // in one message are handled. The loop ends because the inserted path does not contain the
        // placeholder itself.
        for (const auto& [Key, Value] :
             {std::pair<std::string, std::string>{"{file}", File}, {"{stem}", File.substr(0, File.size() - 4)}})
            for (size_t At; (At = Message.find(Key)) != std::string::npos;) Message.replace(At, Key.size(), Value);
        return Message;
    }

    std::filesystem::path Dir;
};

// The smallest handy file with sound in it: with the default mono 16-bit fields, eight bytes are
// four samples. Tests change one field of it at a time, or use it where a reader needs some valid
// file to be created from.
TWavFields EightZeroBytes() {
    TWavFields S;
    S.Data = TBytes(8, 0);
    return S;
}

struct TLoadCase {
    const char* Name;
    uint16_t Bits;
    uint32_t SampleRate;
    // Counts bytes, while SampleCount below counts samples: 44100 bytes at 16 bits are 22050
    // samples, and at 22050 Hz they last 1.0 second.
    int32_t DataBytes;
    double Duration;
    int32_t SampleCount;
};

// gtest calls this to show a parameter in its output. It is found through the type's namespace, so
// it has to stay in the same one as TLoadCase.
void PrintTo(const TLoadCase& C, std::ostream* Out) { *Out << C.Name; }

class WavLoad : public WavReader, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(WavLoad, LoadsMonoPcm) {
    const TLoadCase& C = GetParam();
    TWavFields Fields;
    Fields.Bits = C.Bits;
    Fields.SampleRate = C.SampleRate;
    // Silence is 128 in 8-bit WAV data, which is unsigned, and 0 in the signed 16-bit form.
    Fields.Data.assign(static_cast<size_t>(C.DataBytes), C.Bits == 8 ? 128 : 0);
    // The first sample is an extreme, to show scale and sign: 255 becomes (255 - 128) / 128 =
    // 0.9921875 for 8 bits, and bytes 00 80 become -32768 / 32768 = -1.0 for 16 bits.
    Fields.Data[0] = C.Bits == 8 ? 255 : 0x00;
    if (C.Bits == 16) Fields.Data[1] = 0x80;  // -32768
    const std::string Path = Write(WavBytes(Fields));

    TWavReader Reader(Path);
    EXPECT_TRUE(Reader.IsValid());
    EXPECT_TRUE(Reader.IsFormatSupported());
    EXPECT_EQ(Reader.FileName(), Path);
    EXPECT_EQ(Reader.SampleRate(), static_cast<int32_t>(C.SampleRate));
    EXPECT_EQ(Reader.BitsPerSample(), C.Bits);
    EXPECT_EQ(Reader.Channels(), 1);
    EXPECT_EQ(Reader.DataSize(), static_cast<uint32_t>(C.DataBytes));
    // Exact comparison works because the durations in the table, 1.0 and 0.5, have exact binary
    // values.
    EXPECT_EQ(Reader.Duration(), C.Duration);
    EXPECT_EQ(Reader.FormatName(), "PCM");
    // The id is four characters without a terminating zero, so it is compared by length and not as
    // a C string.
    EXPECT_EQ(std::memcmp(Reader.Header().DataId, "data", 4), 0);
    EXPECT_TRUE(Reader.Warnings().empty());

    const auto Buffer = Reader.LoadToBuffer();
    ASSERT_NE(Buffer, nullptr);
    EXPECT_EQ(Buffer->SampleCount(), C.SampleCount);
    EXPECT_EQ(Buffer->Duration(), C.Duration);
    EXPECT_EQ(Buffer->SampleRate(), static_cast<int32_t>(C.SampleRate));
    EXPECT_EQ(Buffer->BitsPerSample(), C.Bits);
    EXPECT_EQ(Buffer->Format(), C.Bits == 8 ? pf8BitMono : pf16BitMono);
    EXPECT_EQ(Buffer->Samples(0), C.Bits == 8 ? 0.9921875 : -1.0);
    EXPECT_EQ(Buffer->Samples(1), 0.0);
}

INSTANTIATE_TEST_SUITE_P(WavReader, WavLoad,
                         ::testing::Values(TLoadCase{"Mono16At22050", 16, 22050, 44100, 1.0, 22050},
                                           TLoadCase{"Mono8At11025", 8, 11025, 11025, 1.0, 11025},
                                           TLoadCase{"Mono16At8000", 16, 8000, 16000, 1.0, 8000},
                                           TLoadCase{"Mono8At192000", 8, 192000, 96000, 0.5, 96000}),
                         [](const auto& Info) { return Info.param.Name; });

TEST_F(WavReader, CreationFailures) {
    const std::string Missing = (Dir / "nowhere.wav").string();
    EXPECT_THAT([&] { TWavReader R(Missing); }, test::ThrowsExactly<EWavReadError>("File not found: " + Missing));
    // A directory exists but is not a file to read, and it gets the same message as a missing
    // path.
    EXPECT_THAT([&] { TWavReader R(Dir.string()); },
                test::ThrowsExactly<EWavReadError>("File not found: " + Dir.string()));

    std::vector<uint8_t> Short = WavBytes(EightZeroBytes());
    // One byte less than the 44 of a canonical header. The uncut file has 52 bytes, so the cut
    // falls inside the header and takes the samples with it.
    Short.resize(43);
    const std::string ShortPath = Write(Short);
    EXPECT_THAT([&] { TWavReader R(ShortPath); },
                test::ThrowsExactly<EWavReadError>(
                    Fill("Invalid WAV file: cannot read header: {file} ends after 43 bytes; a WAV header takes at "
                         "least 44")));
    // Writes over the short file, which is possible because the check above has already run.
    const std::string EmptyPath = Write({});
    EXPECT_THAT([&] { TWavReader R(EmptyPath); },
                test::ThrowsExactly<EWavReadError>(Fill("Invalid WAV file: cannot read header: {file} is empty")));
}

// ---- Layouts of real producers: the same samples as the canonical file ----

// 300 samples of a loud, uneven tone: each a whole number of 1/32768 steps,
// so 24-bit, 32-bit and float files can carry exactly the same values.
std::vector<double> Tone() {
    std::vector<double> V(300);
    // Every seventh sample is scaled by 32767 and the others by 20000, which makes the tone
    // uneven: index 7 gives round(sin(2.1) * 32767) = 28285 and index 8 gives round(sin(2.4) *
    // 20000) = 13509.
    for (size_t I = 0; I < V.size(); ++I)
        V[I] = std::round(std::sin(static_cast<double>(I) * 0.3) * (I % 7 == 0 ? 32767 : 20000)) / 32768;
    return V;
}
// 300 samples of two bytes, so 600 bytes, the number the warnings below repeat. These constants
// must stand before Layouts: dynamic initialisation within one source file runs in order of
// definition, and the table copies their values.
const TBytes Pcm = test::EncodeSamples(Tone(), 16);
const uint32_t PcmSize = static_cast<uint32_t>(Pcm.size());
const TBytes Fmt16 = FmtChunk({});

// The chunk's body is the frame count in four little-endian bytes.
TBytes Fact(uint32_t Frames) {
    TBytes B;
    test::PutLE(B, Frames, 4);
    return Chunk("fact", B);
}

// The defaults describe the canonical file, so a row gives just its name, its bytes and what
// differs. The fields are set by position: a row that expects a warning must spell out the four
// before it.
struct TLayoutCase {
    const char* Name;
    TBytes File;
    uint16_t Channels = 1;
    uint16_t Bits = 16;
    std::string Format = "PCM";
    int32_t Samples = 300;  // the first this many of the tone
    std::vector<std::string> Warnings = {};
};

// Keeps gtest from printing the object's raw bytes when a case fails.
void PrintTo(const TLayoutCase& C, std::ostream* Out) { *Out << C.Name; }

// 4294967295 is 0xFFFFFFFF, the size written when the real one was not known.
const std::string Placeholder = "the header claims 4294967295 bytes of audio, 600 are present";

// The rows hold the same tone in other wrappings. A claimed size larger than the file gives a
// warning, and the bytes present are used: TruncatedMidSample has 401 of 600 bytes, which makes
// 200 whole samples and drops the last byte. In the RF64 and BW64 rows with a ds64 chunk the size
// comes from there, so no warning is expected; without that chunk it is. OddChunkWithoutPad puts
// the data chunk at an odd offset, right after three bytes, and it must be found there too.
const TLayoutCase Layouts[] = {
    {"Canonical", WavBytes({}, Pcm)},
    {"FfmpegInfoList", RiffFile({Fmt16, test::InfoList("ISFT", "Lavf59.27.100"), Chunk("data", Pcm)})},
    {"FfmpegToAPipe",
     RiffFile({Fmt16, test::InfoList("ISFT", "Lavf59.27.100"), Chunk("data", Pcm, 0xFFFFFFFF)}, "RIFF", 0xFFFFFFFF),
     1,
     16,
     "PCM",
     300,
     {Placeholder}},
    {"BroadcastWavBext", RiffFile({Chunk("bext", TBytes(602, 0)), Fmt16, Chunk("data", Pcm)})},
    {"LibsndfileTitle", RiffFile({Fmt16, test::InfoList("INAM", "Line 12"), Chunk("data", Pcm)})},
    {"SoxExtensible24BitStereo",
     RiffFile({FmtChunk({.Channels = 2, .Bits = 24, .Size = 40, .ChannelMask = 3}), Fact(300),
               Chunk("data", test::EncodeSamples(Tone(), 24, false, 2))}),
     2, 24},
    {"SoxExtensibleFloat",
     RiffFile({FmtChunk({.Tag = 3, .Bits = 32, .Size = 40}), Fact(300),
               Chunk("data", test::EncodeSamples(Tone(), 32, true))}),
     1, 32, "IEEE float"},
    {"FfmpegFloat64",
     RiffFile({FmtChunk({.Tag = 3, .Bits = 64, .Size = 40}), Fact(300), test::InfoList("ISFT", "Lavf59.27.100"),
               Chunk("data", test::EncodeSamples(Tone(), 64, true))}),
     1, 64, "IEEE float"},
    {"Extensible16BitMono", RiffFile({FmtChunk({.Size = 40, .ChannelMask = 4}), Chunk("data", Pcm)})},
    {"Extensible32BitIn20Valid",
     RiffFile({FmtChunk({.Bits = 32, .Size = 40, .ValidBits = 20}), Chunk("data", test::EncodeSamples(Tone(), 32))}), 1,
     32},
    {"JunkBeforeFormat", RiffFile({Chunk("JUNK", TBytes(28, 0)), Fmt16, Chunk("data", Pcm)})},
    {"Rf64WithDs64", RiffFile({test::Ds64Chunk(PcmSize + 80, PcmSize, 300), Fmt16, Chunk("data", Pcm, 0xFFFFFFFF)},
                              "RF64", 0xFFFFFFFF)},
    {"Bw64WithDs64", RiffFile({test::Ds64Chunk(PcmSize + 80, PcmSize, 300), Fmt16, Chunk("data", Pcm, 0xFFFFFFFF)},
                              "BW64", 0xFFFFFFFF)},
    {"Rf64WithoutDs64",
     RiffFile({Fmt16, Chunk("data", Pcm, 0xFFFFFFFF)}, "RF64", 0xFFFFFFFF),
     1,
     16,
     "PCM",
     300,
     {Placeholder}},
    {"Fmt18WithCbSize0", RiffFile({FmtChunk({.Size = 18}), Chunk("data", Pcm)})},
    {"SoxFloatFmt18Fact",
     RiffFile({FmtChunk({.Tag = 3, .Bits = 32, .Size = 18}), Fact(300),
               Chunk("data", test::EncodeSamples(Tone(), 32, true))}),
     1, 32, "IEEE float"},
    {"FactBeforeData", RiffFile({Fmt16, Fact(300), Chunk("data", Pcm)})},
    {"OddChunkWithPad", RiffFile({Fmt16, Chunk("odd ", {1, 2, 3}), Chunk("data", Pcm)})},
    {"OddChunkWithoutPad", RiffFile({Fmt16, Chunk("odd ", {1, 2, 3}, -1, false), Chunk("data", Pcm)})},
    {"FormatAfterOtherChunks", RiffFile({Chunk("LIST", TBytes(10, 'x')), Fmt16, Chunk("data", Pcm)})},
    {"CueAndListAfterData",
     RiffFile({Fmt16, Chunk("data", Pcm), Chunk("cue ", TBytes(28, 0)), test::InfoList("INAM", "Take 3")})},
    {"EspeakPlaceholder",
     RiffFile({Fmt16, Chunk("data", Pcm, 0x7FFFF000)}, "RIFF", 0x7FFFF024),
     1,
     16,
     "PCM",
     300,
     {"the header claims 2147479552 bytes of audio, 600 are present"}},
    {"TruncatedMidSample",
     Join({RiffFile({Fmt16}, "RIFF", 36 + PcmSize),
           Chunk("data", TBytes(Pcm.begin(), Pcm.begin() + 401), PcmSize, false)}),
     1,
     16,
     "PCM",
     200,
     {"the header claims 600 bytes of audio, 401 are present"}},
    {"RiffSizeZero", RiffFile({Fmt16, Chunk("data", Pcm)}, "RIFF", 0)},
    {"RiffSizeAllOnes", RiffFile({Fmt16, Chunk("data", Pcm)}, "RIFF", 0xFFFFFFFF)},
    {"TrailingBytes", Join({WavBytes({}, Pcm), TBytes(13, 0xEE)})},
};

class WavLayout : public WavReader, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(WavLayout, ReadsTheSameSamplesAsTheCanonicalFile) {
    const TLayoutCase& C = GetParam();
    TWavReader Reader(Write(C.File));
    EXPECT_TRUE(Reader.IsValid());
    EXPECT_TRUE(Reader.IsFormatSupported());
    EXPECT_NO_THROW(Reader.CheckFormat());
    EXPECT_EQ(Reader.Channels(), C.Channels);
    EXPECT_EQ(Reader.BitsPerSample(), C.Bits);
    EXPECT_EQ(Reader.FormatName(), C.Format);
    EXPECT_EQ(Reader.SampleRate(), 22050);
    EXPECT_EQ(Reader.Warnings(), C.Warnings);
    // Compared with a small tolerance, because 300 / 22050 has no exact binary value.
    EXPECT_DOUBLE_EQ(Reader.Duration(), C.Samples / 22050.0);

    const auto Buffer = Reader.LoadToBuffer();
    // The canonical file gets a name of its own, so it does not replace the voice.wav written for
    // this case.
    const auto Canonical = TWavReader(Write(WavBytes({}, Pcm), "canonical.wav")).LoadToBuffer();
    ASSERT_EQ(Buffer->SampleCount(), C.Samples);
    // Exact equality is right even across 16, 24, 32 and 64 bits, as the tone's values fit them
    // without rounding. In the stereo row both channels carry the tone, so their mean is the tone
    // again. ASSERT stops at the first difference and prints its index.
    for (int32_t I = 0; I < C.Samples; ++I) ASSERT_EQ(Buffer->Samples(I), Canonical->Samples(I)) << I;
    EXPECT_DOUBLE_EQ(Buffer->Duration(), C.Samples / 22050.0);
    EXPECT_EQ(Buffer->Channels(), C.Channels);
    EXPECT_EQ(Buffer->BitsPerSample(), C.Bits);
    // Float files give pfFloat at 32 and 64 bits alike. Of the PCM files, mono 16-bit has a format
    // of its own and the others here, such as 24-bit stereo, fall under pfPcm.
    EXPECT_EQ(Buffer->Format(), C.Format == "IEEE float"          ? pfFloat
                                : C.Channels == 1 && C.Bits == 16 ? pf16BitMono
                                                                  : pfPcm);
    // Asked again after the load, which must neither add a warning nor repeat one.
    EXPECT_EQ(Reader.Warnings(), C.Warnings);
}

INSTANTIATE_TEST_SUITE_P(WavReader, WavLayout, ::testing::ValuesIn(Layouts),
                         [](const auto& Info) { return Info.param.Name; });

// ---- Files that cannot be loaded: each with its message ----

// Creation takes any file of 44 bytes or more; the check and the load refuse.
struct TRejectCase {
    const char* Name;
    TBytes File;
    // Valid concerns the ids and chunks, Supported the sample layout, and one does not follow from
    // the other. The RIFX row is not valid but supported, the row without channels is valid but
    // not supported. Files with a bad rate or without audio have both true and are refused all the
    // same, so a caller has to use CheckFormat or the load to be sure.
    bool Valid;
    bool Supported;
    std::string Message;
};

void PrintTo(const TRejectCase& C, std::ostream* Out) { *Out << C.Name; }

class WavReject : public WavReader, public ::testing::WithParamInterface<TRejectCase> {};

TEST_P(WavReject, LoadRefusesWithItsMessage) {
    const TRejectCase& C = GetParam();
    // Creating the reader must succeed here, outside any check for an exception; the refusal comes
    // later.
    TWavReader Reader(Write(C.File));
    EXPECT_EQ(Reader.IsValid(), C.Valid);
    EXPECT_EQ(Reader.IsFormatSupported(), C.Supported);
    // CheckFormat and LoadToBuffer must refuse with the same words, so a caller may ask first and
    // load afterwards without a new reason appearing.
    EXPECT_THAT([&] { Reader.CheckFormat(); }, test::ThrowsExactly<EWavReadError>(Fill(C.Message)));
    EXPECT_THAT([&] { (void)Reader.LoadToBuffer(); }, test::ThrowsExactly<EWavReadError>(Fill(C.Message)));
    // A refused load leaves the reader's verdict as it was.
    EXPECT_EQ(Reader.IsValid(), C.Valid);
}

// Begins with a space because it is appended to a finished sentence. The suggested output has -pcm
// in its name, so the command does not write over its own input.
const std::string Convert =
    " Convert it first, for example: ffmpeg -i \"{file}\" -ac 1 -ar 22050 -c:a pcm_s16le \"{stem}-pcm.wav\"";
const std::string NotWav = "Invalid or unsupported WAV format: {file} is ";

// Starts from a file that loads and alters what the caller names, so the refusal can be traced to
// that change.
TWavFields Changed(const std::function<void(TWavFields&)>& Change) {
    TWavFields S = EightZeroBytes();
    Change(S);
    return S;
}

// Brings the start to 64 bytes, enough for the 44 the constructor demands, so the reader gets as
// far as judging the content. A literal with zero bytes inside must arrive as a std::string with a
// length, or it would end at its first zero. Longer text is cut: the PlainText case has 72
// characters, so its 64 bytes contain no zeros and still read as text.
TBytes Padded(std::string Start) {
    TBytes B(Start.begin(), Start.end());
    B.resize(64, 0);
    return B;
}

// The fmt chunk has 20 bytes, more than the 16 of plain PCM. The sample bytes are filler, as the
// format tag alone must lead to the refusal.
TBytes Compressed(uint16_t Tag, uint16_t Bits) {
    return RiffFile({FmtChunk({.Tag = Tag, .Bits = Bits, .Size = 20}), Fact(100), Chunk("data", TBytes(100, 0x55))});
}

// The tag is part of What, so a format without a known name can be described by its number.
std::string CompressedMessage(const std::string& What) {
    return "Invalid or unsupported WAV format: {file} holds " + What +
           "; only uncompressed PCM and float WAV files are read." + Convert;
}

// The layout is printed as the header gives it, even when it makes no sense, such as 0 channels.
std::string Layout(int Channels, int Bits, const std::string& Format) {
    return "Unsupported WAV format: " + std::to_string(Channels) + " channels, " + std::to_string(Bits) +
           " bits/sample (" + Format +
           ") in {file}; the samples read are PCM of 8, 16, 24 or 32 bits or float of 32 or 64 bits, with 1 to 256 "
           "channels." +
           Convert;
}

TBytes UnknownSubFormat() {
    TBytes B = RiffFile({FmtChunk({.Size = 40}), Chunk("data", TBytes(8, 0))});
    // Index 59: 12 bytes of RIFF header, 8 of chunk header, 24 of fields before the GUID, then its
    // byte 15. The GUID's first bytes still say PCM, so a reader that looked at those alone would
    // accept the file.
    B[12 + 8 + 24 + 15] = 0x00;  // the GUID's last byte
    return B;
}

// In the chunk list rows, byte 36 is the 12-byte RIFF header plus a fmt chunk of 24.
// ChunkSizeNear4GiB counts 628 bytes after the LIST header: its 20, then 8 and 600 for the data
// chunk. Its claimed size added to the position would wrap around in 32 bits, 44 + 4294967280
// giving 28, so the sum needs a wider type. Bytes of an id that cannot be printed appear as
// question marks. The escapes in that string keep the question marks from forming trigraphs.
INSTANTIATE_TEST_SUITE_P(
    WavReader, WavReject,
    ::testing::Values(
        // Not a WAV file at all: the header's fields are the raw bytes.
        TRejectCase{"Rifx", WavBytes(Changed([](TWavFields& S) { S.RiffId = "RIFX"; })), false, true,
                    NotWav + "a RIFX file (big-endian), not a WAV file." + Convert},
        TRejectCase{"LowerCaseRiff", WavBytes(Changed([](TWavFields& S) { S.RiffId = "riff"; })), false, true,
                    "Invalid or unsupported WAV format: {file} does not begin with RIFF and WAVE, so it is not a WAV "
                    "file." +
                        Convert},
        TRejectCase{"Avi", WavBytes(Changed([](TWavFields& S) { S.WaveId = "AVI "; })), false, true,
                    NotWav + "a RIFF file of type 'AVI ', not a WAV file." + Convert},
        TRejectCase{"Mp3WithId3", Padded("ID3\x04"), false, false, NotWav + "an MP3 file, not a WAV file." + Convert},
        TRejectCase{"Mp3FrameSync", Padded("\xFF\xFB\x90\x64"), false, false,
                    NotWav + "an MP3 file, not a WAV file." + Convert},
        TRejectCase{"AacAdts", Padded("\xFF\xF1\x50\x80"), false, false,
                    NotWav + "an AAC file, not a WAV file." + Convert},
        TRejectCase{"Ogg", Padded("OggS"), false, false,
                    NotWav + "an Ogg file (Vorbis or Opus), not a WAV file." + Convert},
        TRejectCase{"Flac", Padded("fLaC"), false, false, NotWav + "a FLAC file, not a WAV file." + Convert},
        TRejectCase{"Aiff",
                    Padded(std::string("FORM\0\0\0\x40"
                                       "AIFFCOMM",
                                       16)),
                    false, false, NotWav + "an AIFF file, not a WAV file." + Convert},
        TRejectCase{"M4a",
                    Padded(std::string("\0\0\0\x20"
                                       "ftypM4A ",
                                       12)),
                    false, false, NotWav + "an MP4 or M4A file, not a WAV file." + Convert},
        TRejectCase{"PlainText", Padded("Keep your water close, stranger.\r\nThe wastes take what they are given.\r\n"),
                    false, false,
                    "Invalid or unsupported WAV format: {file} holds text, not audio. Choose the recording "
                    "itself."},
        // Compressed WAV files: the tag named.
        TRejectCase{"ALaw", Compressed(6, 8), false, false,
                    CompressedMessage("A-law compressed audio (format tag 0x0006)")},
        TRejectCase{"MuLaw", Compressed(7, 8), false, false,
                    CompressedMessage("mu-law compressed audio (format tag 0x0007)")},
        TRejectCase{"MsAdpcm", Compressed(2, 4), false, false,
                    CompressedMessage("Microsoft ADPCM compressed audio (format tag 0x0002)")},
        TRejectCase{"ImaAdpcm", Compressed(0x11, 4), false, false,
                    CompressedMessage("IMA ADPCM compressed audio (format tag 0x0011)")},
        TRejectCase{"Mp3InWav", Compressed(0x55, 0), false, false,
                    CompressedMessage("MP3 compressed audio (format tag 0x0055)")},
        TRejectCase{"UnknownTag", Compressed(0x1234, 16), false, false, CompressedMessage("audio in format 0x1234")},
        TRejectCase{"ExtensibleALaw", RiffFile({FmtChunk({.Tag = 6, .Bits = 8, .Size = 40}), Chunk("data", Pcm)}),
                    false, false, CompressedMessage("A-law compressed audio (format tag 0x0006)")},
        TRejectCase{"UnknownSubFormat", UnknownSubFormat(), false, false,
                    CompressedMessage("audio of a WAVE_FORMAT_EXTENSIBLE sub-format it does not know")},
        // Damaged chunk lists.
        TRejectCase{"DataBeforeFormat", RiffFile({Chunk("data", Pcm), Fmt16}), false, false,
                    "Invalid WAV file: {file} has its 'data' chunk before its 'fmt ' chunk, so the format of its "
                    "samples is not known where they begin." +
                        Convert},
        TRejectCase{"MisspelledFormatId", WavBytes(Changed([](TWavFields& S) { S.FmtId = "fmt_"; })), false, false,
                    "Invalid WAV file: {file} has no 'fmt ' chunk, so the format of its samples is unknown."},
        TRejectCase{"NoFormat", RiffFile({Chunk("LIST", TBytes(40, 0))}), false, false,
                    "Invalid WAV file: {file} has no 'fmt ' chunk, so the format of its samples is unknown."},
        TRejectCase{"NoData", RiffFile({Fmt16, Chunk("LIST", TBytes(40, 0))}), false, true,
                    "Invalid WAV file: {file} has no 'data' chunk, so it holds no audio."},
        // A bad id beats an unsupported layout.
        TRejectCase{"BadDataIdBeatsNoChannels", WavBytes(Changed([](TWavFields& S) {
                        S.DataId = "DATA";
                        // Two faults in one file: the misspelled id makes it invalid and zero
                        // channels make it unsupported. The message must name the missing chunk.
                        S.Channels = 0;
                    })),
                    false, false, "Invalid WAV file: {file} has no 'data' chunk, so it holds no audio."},
        TRejectCase{"ChunkSizeNear4GiB",
                    RiffFile({Fmt16, Chunk("LIST", TBytes(20, 0), 0xFFFFFFF0), Chunk("data", Pcm)}), false, true,
                    "Invalid WAV file: {file}: its 'LIST' chunk at byte 36 claims 4294967280 bytes, but only 628 "
                    "follow; the file is cut short or damaged."},
        TRejectCase{"ChunkListRunsPastTheEnd", Join({RiffFile({Fmt16}), Chunk("bext", TBytes(100, 0), 602)}), false,
                    true,
                    "Invalid WAV file: {file}: its 'bext' chunk at byte 36 claims 602 bytes, but only 100 follow; the "
                    "file is cut short or damaged."},
        TRejectCase{
            "GarbageChunkId", RiffFile({Fmt16, Chunk("\x01\x02\x03\x04", TBytes(4, 0), 1000)}), false, true,
            "Invalid WAV file: {file}: its '?\?\?\?' chunk at byte 36 claims 1000 bytes, but only 4 follow; the "
            "file is cut short or damaged."},
        TRejectCase{"FormatChunkTooShort", RiffFile({Chunk("fmt ", TBytes(14, 1)), Chunk("data", Pcm)}), false, false,
                    "Invalid WAV file: {file} has a 'fmt ' chunk of 14 bytes; it needs at least 16."},
        TRejectCase{"ExtensibleFormatTooShort",
                    RiffFile({Chunk("fmt ", Join({TBytes{0xFE, 0xFF, 1, 0}, TBytes(14, 0)})), Chunk("data", Pcm)}),
                    false, false,
                    "Invalid WAV file: {file} has a WAVE_FORMAT_EXTENSIBLE 'fmt ' chunk of 18 bytes; it needs 40."},
        // Layouts the loader does not convert.
        TRejectCase{"NoChannels", WavBytes(Changed([](TWavFields& S) { S.Channels = 0; })), true, false,
                    Layout(0, 16, "PCM")},
        TRejectCase{"TwelveBits", WavBytes(Changed([](TWavFields& S) { S.Bits = 12; })), true, false,
                    Layout(1, 12, "PCM")},
        TRejectCase{"SixteenBitFloat", WavBytes(Changed([](TWavFields& S) {
                        S.AudioFormat = 3;
                        // Float is read at 32 and 64 bits, so 16 bits must be refused with tag 3
                        // although they are fine as PCM.
                        S.Bits = 16;
                    })),
                    true, false, Layout(1, 16, "IEEE float")},
        TRejectCase{"TooManyChannels", WavBytes(Changed([](TWavFields& S) { S.Channels = 257; })), true, false,
                    Layout(257, 16, "PCM")},
        TRejectCase{"AllChannels", WavBytes(Changed([](TWavFields& S) { S.Channels = 65535; })), true, false,
                    Layout(65535, 16, "PCM")},
        // Rates no recording has: refused by name, not by a failed conversion later.
        TRejectCase{"RateZero", WavBytes(Changed([](TWavFields& S) { S.SampleRate = 0; })), true, true,
                    "Invalid or unsupported WAV format: {file} gives a sample rate of 0 Hz; recordings of 8000 to "
                    "192000 Hz are read."},
        TRejectCase{"RateOne", WavBytes(Changed([](TWavFields& S) { S.SampleRate = 1; })), true, true,
                    "Invalid or unsupported WAV format: {file} gives a sample rate of 1 Hz; recordings of 8000 to "
                    "192000 Hz are read." +
                        Convert},
        TRejectCase{"RateJustBelow", WavBytes(Changed([](TWavFields& S) { S.SampleRate = 7999; })), true, true,
                    "Invalid or unsupported WAV format: {file} gives a sample rate of 7999 Hz; recordings of 8000 to "
                    "192000 Hz are read." +
                        Convert},
        TRejectCase{"RateJustAbove", WavBytes(Changed([](TWavFields& S) { S.SampleRate = 192001; })), true, true,
                    "Invalid or unsupported WAV format: {file} gives a sample rate of 192001 Hz; recordings of 8000 "
                    "to 192000 Hz are read." +
                        Convert},
        TRejectCase{"RateAllOnes", WavBytes(Changed([](TWavFields& S) { S.SampleRate = 0xFFFFFFFFu; })), true, true,
                    "Invalid or unsupported WAV format: {file} gives a sample rate of 4294967295 Hz; recordings of "
                    "8000 to 192000 Hz are read." +
                        Convert},
        // No audio.
        TRejectCase{"DataSizeZero", WavBytes({}), true, true, "{file}: no audio data"},
        TRejectCase{"DataSizeZeroBeforeMoreBytes", Join({WavBytes({}), Pcm}), true, true, "{file}: no audio data"},
        TRejectCase{"HeaderOnly", WavBytes(Changed([](TWavFields& S) {
                        S.Data.clear();
                        // The file is exactly its 44-byte header, so the constructor accepts it.
                        // The claim of 2 bytes then appears in the message next to the 0 present,
                        // unlike in the row whose size is zero.
                        S.DataSize = 2;
                    })),
                    true, true, "{file}: no audio data (the header claims 2 bytes of audio, 0 are present)"},
        TRejectCase{"LessThanOneFrame", WavBytes({.Channels = 2}, TBytes(3, 0)), true, true,
                    "{file}: no audio data (3 bytes, less than one sample frame of 4 bytes)"}),
    [](const auto& Info) { return Info.param.Name; });

TEST_F(WavReader, ExtraBytesAfterTheDataAreNotRead) {
    TWavFields Fields;
    Fields.Data = {0x00, 0x40, 0x00, 0x20, 0xFF, 0x7F, 0xFF, 0x7F};
    // The header covers four of the eight bytes: 0x4000 and 0x2000, or 16384 and 8192, which give
    // 0.5 and 0.25. The two samples of 0x7FFF behind them would stand out if they were read.
    Fields.DataSize = 4;
    const auto Buffer = TWavReader(Write(WavBytes(Fields))).LoadToBuffer();
    EXPECT_EQ(Buffer->SampleCount(), 2);
    EXPECT_EQ(Buffer->Samples(0), 0.5);
    EXPECT_EQ(Buffer->Samples(1), 0.25);
}

TEST_F(WavReader, StereoIsMixedByTheMeanOfItsChannels) {
    // Three frames of left and right. The second adds up to 65534, too much for 16 bits, so the
    // mean must be formed in a wider type. The third gives (-32768 + 0) / 2 = -16384, or -0.5.
    const TBytes Frames = test::Pcm16({16384, -16384, 32767, 32767, -32768, 0});
    const auto Buffer = TWavReader(Write(WavBytes({.Channels = 2}, Frames))).LoadToBuffer();
    ASSERT_EQ(Buffer->SampleCount(), 3);
    EXPECT_EQ(Buffer->Samples(0), 0.0);
    EXPECT_EQ(Buffer->Samples(1), 32767.0 / 32768);
    EXPECT_EQ(Buffer->Samples(2), -0.5);
    // The channel count still tells of the source, although the samples are already mixed to one
    // per frame.
    EXPECT_EQ(Buffer->Channels(), 2);
}

// Counts what the reader asks of the stream, and may claim a size it does not hold.
class TWatchedStream final : public TStream {
public:
    // A negative claim means the real size is reported.
    explicit TWatchedStream(std::vector<uint8_t> Bytes, int64_t ClaimedSize = -1)
        : FInner(std::move(Bytes)), FClaimedSize(ClaimedSize) {}
    int64_t Read(void* Buffer, int64_t Count) override {
        // Records what was asked for, not what was delivered. A request for a huge block therefore
        // shows up even when the stream has few bytes to give.
        LargestRead = std::max(LargestRead, Count);
        ++Reads;
        return FInner.Read(Buffer, Count);
    }
    int64_t Write(const void* Buffer, int64_t Count) override { return FInner.Write(Buffer, Count); }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FInner.Seek(Offset, Origin); }
    // Lets a test present gigabytes without holding them. Read and Seek still work on the real
    // bytes, so reading past them comes back short.
    int64_t Size() override { return FClaimedSize >= 0 ? FClaimedSize : FInner.Size(); }
    int64_t LargestRead = 0;
    int64_t Reads = 0;

private:
    TMemoryStream FInner;
    int64_t FClaimedSize;
};

TEST_F(WavReader, ADataSizeTheFileDoesNotHoldReservesNothingForIt) {
    TWavFields Fields = EightZeroBytes();
    Fields.DataSize = 100'000'000;
    TWatchedStream Stream(WavBytes(Fields));
    // A reader can be created just from something valid, so an ordinary file is written for it.
    // LoadFromStream then replaces that header with the stream's.
    TWavReader Reader(Write(WavBytes(EightZeroBytes())));
    const auto Buffer = Reader.LoadFromStream(Stream);
    EXPECT_EQ(Buffer->SampleCount(), 4);
    EXPECT_EQ(Reader.DataSize(), 100'000'000u);
    // DataSize repeats the header's claim, while AudioBytes is what is there: 8 bytes, hence the 4
    // samples.
    EXPECT_EQ(Reader.AudioBytes(), 8);
    EXPECT_EQ(Reader.Warnings(), std::vector<std::string>{"the header claims 100000000 bytes of audio, 8 are present"});
    EXPECT_LE(Stream.LargestRead, 64 * 1024);  // the chunk walk's window at most
}

// A file of many tiny chunks is walked window by window, not read chunk by chunk.
TEST_F(WavReader, ManySmallChunksAreReadInWindows) {
    std::vector<TBytes> Parts;
    TBytes Junk;
    for (int I = 0; I < 200'000; ++I) {
        // Both kinds take 10 bytes: 8 of header with 2 of data, or 8 with 1 and a pad byte.
        // Together they make 2,000,000 bytes, and a walk that lost the pad byte would miss the
        // next header.
        const TBytes One = Chunk(I % 2 ? "JUNK" : "odd ", TBytes(I % 2 ? 2 : 1, 0x55));  // odd ones padded
        Junk.insert(Junk.end(), One.begin(), One.end());
    }
    const TBytes Samples = test::Pcm16({1000, -2000, 3000, -4000});
    TBytes File = RiffFile({FmtChunk({}), Junk, Chunk("data", Samples)});
    TWatchedStream Stream(File);
    TWavReader Reader(Write(WavBytes(EightZeroBytes())));
    const auto Buffer = Reader.LoadFromStream(Stream);
    ASSERT_EQ(Buffer->SampleCount(), 4);
    EXPECT_EQ(Buffer->Samples(1), -2000.0 / 32768);
    EXPECT_EQ(Buffer->Samples(3), -4000.0 / 32768);
    EXPECT_TRUE(Reader.Warnings().empty());
    // 2 MB of chunks in windows of 64 KiB, and the samples.
    EXPECT_LT(Stream.Reads, 100);
}

TEST_F(WavReader, SizesBeyondTheLimitsAreRefusedBeforeAnythingIsReserved) {
    TWavFields Fields = EightZeroBytes();
    // 2147483648 is one more than a signed 32-bit number can hold. The message must still print it
    // correctly.
    Fields.SampleRate = 0x80000000u;
    TWavReader Reader(Write(WavBytes(Fields)));
    EXPECT_THAT([&] { (void)Reader.LoadToBuffer(); },
                test::ThrowsExactly<EWavReadError>(
                    Fill("Invalid or unsupported WAV format: {file} gives a sample rate of 2147483648 Hz; recordings "
                         "of 8000 to 192000 Hz are read." +
                         Convert)));
    // The accessor returns a signed number, so it throws rather than give a negative rate.
    EXPECT_THAT([&] { (void)Reader.SampleRate(); }, test::ThrowsExactly<ERangeError>("Range check error"));

    // Audio of 2 GiB or more does not fit the sample buffer.
    TWatchedStream Huge(WavBytes({.DataSize = 0xFFFFFFFF}), int64_t{3} << 30);
    EXPECT_THAT([&] { (void)Reader.LoadFromStream(Huge); },
                test::ThrowsExactly<EWavReadError>(
                    Fill("Invalid or unsupported WAV format: {file} holds 3221225428 bytes of audio; at most "
                         "2147483647 (2 GiB) are read. Split the recording into the lines the game plays.")));
    // No read may be larger than a window, so the refusal came before the audio was asked for.
    EXPECT_LE(Huge.LargestRead, 64 * 1024);

    // A second more than the longest recording at the lowest rate (the stream
    // claims the bytes it does not hold).
    TWatchedStream Long(WavBytes({.SampleRate = 8000, .Bits = 8, .DataSize = 0xFFFFFFFF}), 44 + 1801 * 8000);
    EXPECT_THAT([&] { (void)Reader.LoadFromStream(Long); },
                test::ThrowsExactly<EWavReadError>(
                    Fill("Invalid or unsupported WAV format: {file} lasts 1801.0 seconds; recordings of at most 30 "
                         "minutes (1800 seconds) are read. Split it into the lines the game plays.")));
    EXPECT_LE(Long.LargestRead, 64 * 1024);
    // The longest itself passes the limits; here its bytes are missing.
    TWatchedStream Longest(WavBytes({.SampleRate = 8000, .Bits = 8, .DataSize = 0xFFFFFFFF}), 44 + 1800 * 8000);
    EXPECT_THAT([&] { (void)Reader.LoadFromStream(Longest); },
                test::ThrowsExactly<EWavReadError>(
                    Fill("Failed to read WAV data: {file} ended before its 14400000 bytes of audio were read (the file "
                         "changed or could not be read)")));
}

TEST_F(WavReader, DurationOfOddHeaders) {
    struct TCase {
        const char* Name;
        uint16_t Channels;
        uint16_t Bits;
        uint32_t SampleRate;
        int64_t DataSize;
        double Duration;
    };
    const double Inf = std::numeric_limits<double>::infinity();
    // Stereo: 32000 / (8000 * 2 * 2) = 1.0. With no channels, or with 4 bits that make no whole
    // byte, a frame has zero bytes and the division gives infinity. A rate of zero gives 0.0
    // instead.
    for (const TCase& C : {TCase{"Stereo", 2, 16, 8000, 32000, 1.0}, TCase{"NoChannels", 0, 16, 8000, 32000, Inf},
                           TCase{"FourBits", 1, 4, 8000, 32000, Inf}, TCase{"ZeroRate", 1, 16, 0, 32000, 0.0}}) {
        TWavFields Fields;
        Fields.Channels = C.Channels;
        Fields.Bits = C.Bits;
        Fields.SampleRate = C.SampleRate;
        Fields.Data = TBytes(static_cast<size_t>(C.DataSize), 0);
        EXPECT_EQ(TWavReader(Write(WavBytes(Fields))).Duration(), C.Duration) << C.Name;
    }
    TWavFields Empty;
    Empty.Channels = 0;
    Empty.DataSize = 0;
    // Zero bytes over a frame of zero bytes is NaN, which is unequal even to itself and so needs
    // isnan.
    EXPECT_TRUE(std::isnan(TWavReader(Write(WavBytes(Empty))).Duration()));

    // A data size past the end counts the whole frames present.
    TWavFields Cut;
    Cut.SampleRate = 8000;
    Cut.Data = TBytes(8001, 0);
    Cut.DataSize = 16000;
    // The 8001 bytes present hold 4000 whole frames, and 4000 / 8000 = 0.5. The odd byte adds
    // nothing, and the header's 16000 bytes would have given 1.0.
    EXPECT_EQ(TWavReader(Write(WavBytes(Cut))).Duration(), 0.5);

    // Reported for any header, however absurd: no overflow.
    TWavFields Huge = EightZeroBytes();
    Huge.SampleRate = 0xFFFFFFFFu;
    Huge.Channels = 2;
    // The byte rate, 4294967295 * 4, needs more than 32 bits; wrapped, it would give a much longer
    // duration. The expected value is formed in long double and rounded to double at the end.
    EXPECT_EQ(TWavReader(Write(WavBytes(Huge))).Duration(), static_cast<double>(8.0L / (4294967295.0L * 4)));
}

TEST_F(WavReader, LoadFromStreamStartsAtTheCurrentPosition) {
    TWavFields Fields;
    Fields.Bits = 8;
    Fields.SampleRate = 8000;
    // The lowest, middle and highest 8-bit values. With 3 bytes of audio the WAV part is 44 + 3 =
    // 47 bytes long.
    Fields.Data = {0, 128, 255};
    std::vector<uint8_t> Container(100, 'x');
    const auto Wav = WavBytes(Fields);
    Container.insert(Container.end(), Wav.begin(), Wav.end());
    Container.push_back('y');
    TMemoryStream Stream(Container);
    Stream.SetPosition(100);

    TWavReader Reader(Write(WavBytes(EightZeroBytes())));  // a 16-bit file; the stream replaces its header
    const auto Buffer = Reader.LoadFromStream(Stream);
    EXPECT_EQ(Reader.BitsPerSample(), 8);
    EXPECT_EQ(Reader.SampleRate(), 8000);
    EXPECT_EQ(Buffer->SampleCount(), 3);
    EXPECT_EQ(Buffer->Samples(2), 0.9921875);
    // 100 + 47: the byte that follows the WAV part is not consumed, so a caller can go on reading
    // a container from here.
    EXPECT_EQ(Stream.Position(), 147);  // left where the data end

    // The 100 filler letters now stand where a header should be, and they are recognised as text.
    Stream.SetPosition(0);  // not a header
    EXPECT_THAT([&] { (void)Reader.LoadFromStream(Stream); },
                test::ThrowsExactly<EWavReadError>(Fill(
                    "Invalid or unsupported WAV format: {file} holds text, not audio. Choose the recording itself.")));
    // The failed load has replaced what the reader knew of the last good header.
    EXPECT_FALSE(Reader.IsValid());
    // The length is counted from the current position, so the message speaks of 10 bytes, though
    // the stream as a whole has 148.
    Stream.SetPosition(static_cast<int64_t>(Container.size()) - 10);
    EXPECT_THAT([&] { (void)Reader.LoadFromStream(Stream); },
                test::ThrowsExactly<EWavReadError>(
                    Fill("Invalid WAV file: cannot read header: {file} ends after 10 bytes; a WAV header takes at "
                         "least 44")));
}

// The file is read once, by the constructor: a load decodes those bytes,
// whatever has become of the file since.
TEST_F(WavReader, LoadingDecodesTheBytesReadOnce) {
    TWavFields Fields = EightZeroBytes();
    const std::string Path = Write(WavBytes(Fields));
    TWavReader Reader(Path);
    EXPECT_TRUE(Reader.IsFormatSupported());

    Fields.Channels = 0;
    // Goes to the same voice.wav. A reader that opened the file again would now find zero channels
    // and refuse to load it.
    Write(WavBytes(Fields));
    EXPECT_EQ(Reader.LoadToBuffer()->SampleCount(), 4);
    std::filesystem::remove(Path);
    // The second load gives the same count, so the first did not use up or alter the bytes held.
    EXPECT_EQ(Reader.LoadToBuffer()->SampleCount(), 4);
    EXPECT_EQ(Reader.Channels(), 1);

    // The bytes themselves, named for the messages.
    Fields.Channels = 0;
    // No file of this name is written; the name serves for the messages alone. The object is
    // const, so asking about and checking the format must not change it.
    const TWavReader Zero(WavBytes(Fields), "zero.wav");
    EXPECT_FALSE(Zero.IsFormatSupported());
    std::string Expected = Layout(0, 16, "PCM");
    // Fill would insert the path of voice.wav, so the placeholders are replaced here with the bare
    // name and its stem.
    for (const auto& [Key, Value] : {std::pair<std::string, std::string>{"{file}", "zero.wav"}, {"{stem}", "zero"}})
        for (size_t At; (At = Expected.find(Key)) != std::string::npos;) Expected.replace(At, Key.size(), Value);
    EXPECT_THAT([&] { Zero.CheckFormat(); }, test::ThrowsExactly<EWavReadError>(Expected));
}

}  // namespace
