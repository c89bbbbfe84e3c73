// One loader for WAV and ACM recordings, and the sample conversions around the encoder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/AcmTestSupport.h"
#include "audio/uAcmDecoder.h"
#include "audio/uAcmEncoder.h"
#include "audio/uRecordingLimits.h"
#include "audio/uRecordingReader.h"
#include "audio/uWavReader.h"
#include "base/Platform.h"
#include "support/TempDir.h"
#include "support/Throws.h"

using namespace quorvane;
using namespace quorvane::acmtest;

namespace {

// gtest builds a new fixture object for each test, so a test has a Temp of its own and can reuse
// names such as a.acm without meeting another test's files.
class RecordingReader : public testing::Test {
protected:
    std::string File(const std::string& Name) const { return Temp.File(Name); }
    test::TTempDir Temp;
};

// The first Quiet samples stay zero and a sine of peak 6000 follows. Its phase runs from index 0,
// not from Quiet, so the sound begins with a step: Tone(4000, 300) has S[299] = 0 and S[300] =
// 6000 * sin(18), about -4506. A Quiet of Count or more gives plain silence.
std::vector<int16_t> Tone(size_t Count, size_t Quiet) {
    std::vector<int16_t> S(Count);
    for (size_t I = Quiet; I < Count; ++I) S[I] = static_cast<int16_t>(6000 * std::sin(0.06 * I));
    return S;
}

TEST_F(RecordingReader, AnAcmLoadsAsItsDecodedSamplesAtTheGamesRate) {
    const std::vector<int16_t> Samples = Tone(9001, 800);
    std::vector<uint8_t> Bytes = TAcmEncoder().Encode(Samples).Bytes;
    WriteBytes(File("a.acm"), Bytes);
    const TRecording R = LoadRecording(File("a.acm"));
    EXPECT_EQ(R.Kind, TRecordingKind::rkAcm);
    EXPECT_EQ(R.FormatName, "ACM");
    EXPECT_EQ(R.SampleCount, 9001);
    EXPECT_EQ(R.SampleRate, 22050);
    EXPECT_EQ(R.Channels, 1);
    EXPECT_EQ(R.AcmBytes, Bytes);
    EXPECT_TRUE(R.Warnings.empty());
    // The reference is a separate decode of the same bytes, not Samples, so the check does not
    // depend on how closely the encoder keeps its input.
    const std::vector<int16_t> Decoded = TAcmDecoder(Bytes, "a").Decode();
    ASSERT_EQ(R.Buffer->SampleCount(), 9001);
    EXPECT_EQ(SixteenBitSamples(*R.Buffer), Decoded);
    EXPECT_DOUBLE_EQ(R.Buffer->Duration(), 9001.0 / 22050);

    // A header rate other than the game's: timed at 22050 Hz all the same, and said.
    Bytes[10] = 0x44;
    // The rate is stored low byte first: 0x44 at offset 10 and 0xAC at offset 11 make 0xAC44 = 172
    // * 256 + 68.
    Bytes[11] = 0xAC;  // 44100
    WriteBytes(File("b.acm"), Bytes);
    const TRecording Odd = LoadRecording(File("b.acm"));
    EXPECT_EQ(Odd.SampleRate, 22050);
    EXPECT_THAT(Odd.Warnings, testing::ElementsAre("The ACM file's header gives 44100 Hz; the game plays speech at "
                                                   "22050 Hz, so the file is timed at 22050 Hz."));
}

TEST_F(RecordingReader, WavFilesLoadMixedToMonoAtTheirOwnRate) {
    std::vector<double> Frames;
    for (int I = 0; I < 1000; ++I) {
        Frames.push_back(0.5);
        Frames.push_back(-0.25);
    }
    WriteBytes(File("st.wav"), test::WavBytes({.Channels = 2, .SampleRate = 44100}, test::EncodeSamples(Frames, 16)));
    const TRecording R = LoadRecording(File("st.wav"));
    EXPECT_EQ(R.Kind, TRecordingKind::rkWav);
    EXPECT_EQ(R.Channels, 2);
    EXPECT_EQ(R.SampleRate, 44100);
    EXPECT_EQ(R.SampleCount, 1000);
    // The mean of the two channels: (0.5 - 0.25) / 2. Both levels are whole 16-bit steps, 16384
    // and -8192, so the encoding loses nothing and the result is exact.
    EXPECT_DOUBLE_EQ(R.Buffer->Samples(10), 0.125);
    // For the encoder: half as many samples at 22050 Hz, the level kept.
    const std::vector<int16_t> Speech = SpeechSamplesFor(*R.Buffer);
    EXPECT_EQ(Speech.size(), 500u);
    // The mixed input is constant, so 0.125 * 32768 = 4096 must survive the rate change. Index 250
    // is the middle of the 500 samples, away from the ends, where the filter reaches past the
    // recording.
    EXPECT_NEAR(Speech[250], 4096, 2);
}

TEST_F(RecordingReader, RefusalsComeFromTheReaderTheContentOrExtensionChooses) {
    WriteBytes(File("text.wav"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!'});
    WriteBytes(File("text.acm"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!'});
    WriteBytes(File("wavc.acm"), {'W', 'A', 'V', 'C', 'V', '1', '.', '0', 0, 0, 0, 0, 0, 0, 0, 0});
    // These 16 bytes are text, but the length is tested first: below 44 bytes the message gives
    // the size and does not name the content.
    EXPECT_THAT([&] { (void)LoadRecording(File("text.wav")); },
                test::ThrowsExactly<EWavReadError>("Invalid WAV file: cannot read header: " + File("text.wav") +
                                                   " ends after 16 bytes; a WAV header takes at least 44"));
    struct TCase {
        std::string Name;
        std::string Message;
    } const Cases[] = {
        {"text.acm", "Invalid ACM file " + File("text.acm") + ": no ACM signature (97 28 03 01)"},
        {"wavc.acm",
         "Invalid ACM file " + File("wavc.acm") + ": an ACM inside a WAVC wrapper, which the game does not play"},
        {"none.acm", "File not found: " + File("none.acm")},
    };
    // The catch takes EAcmError; an exception of an unrelated type leaves the loop and fails the
    // test. A file that loads is reported by ADD_FAILURE, which lets the remaining cases run.
    for (const TCase& C : Cases) {
        try {
            (void)LoadRecording(File(C.Name));
            ADD_FAILURE() << C.Name << " loaded";
        } catch (const EAcmError& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
    }
}

// Recording files are read whole: one larger than any recording must be
// refused from its size alone, before gigabytes are reserved for it.
TEST_F(RecordingReader, FilesLargerThanAnyRecordingAreRefusedUnread) {
    // One byte past the limit is the smallest size that must be refused.
    const auto Huge = static_cast<uintmax_t>(MostRecordingFileBytes + 1);
    for (const char* Name : {"huge.wav", "huge.acm"}) {
        WriteBytes(File(Name), {'R', 'I', 'F', 'F'});
        // resize_file needs an existing file, hence the four bytes written before it. Both files
        // start with RIFF but no WAVE follows, and huge.acm is still expected to fail with the ACM
        // message.
        std::filesystem::resize_file(PathFromUtf8(File(Name)), Huge);  // sparse: nothing written
    }
    const std::string Size = std::to_string(Huge);
    const std::string WavMessage = "Invalid or unsupported WAV format: " + File("huge.wav") + " holds " + Size +
                                   " bytes; files of at most " + std::to_string(MostRecordingFileBytes) +
                                   " bytes are read. Split the recording into the lines the game plays.";
    const std::string AcmMessage = "Invalid ACM file " + File("huge.acm") + ": it holds " + Size +
                                   " bytes, more than any recording of at most 30 minutes";
    EXPECT_THAT([&] { (void)LoadRecording(File("huge.wav")); }, test::ThrowsExactly<EWavReadError>(WavMessage));
    // The readers are also called directly, with the same messages expected, so the limit must
    // hold in them and not just in LoadRecording.
    EXPECT_THAT([&] { (void)TWavReader(File("huge.wav")); }, test::ThrowsExactly<EWavReadError>(WavMessage));
    EXPECT_THAT([&] { (void)LoadRecording(File("huge.acm")); }, test::ThrowsExactly<EAcmError>(AcmMessage));
    EXPECT_THAT([&] { (void)TAcmDecoder::FromFile(File("huge.acm")); }, test::ThrowsExactly<EAcmError>(AcmMessage));
}

// A file's bytes load as the file does, the same content or extension choosing the reader.
TEST_F(RecordingReader, BytesLoadAsTheirFileDoes) {
    const std::vector<uint8_t> Acm = TAcmEncoder().Encode(Tone(4000, 300)).Bytes;
    const std::vector<uint8_t> Wav = test::WavBytes({}, test::EncodeSamples(std::vector<double>(500, 0.25), 16));
    // In two rows the name contradicts the bytes: acm-inside.wav must load as ACM and riff.acm as
    // WAV, which shows that recognised content outranks the extension.
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        TRecordingKind Kind;
    } Cases[] = {
        {"a.acm", Acm, TRecordingKind::rkAcm},
        {"acm-inside.wav", Acm, TRecordingKind::rkAcm},
        {"riff.acm", Wav, TRecordingKind::rkWav},
        {"b.wav", Wav, TRecordingKind::rkWav},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteBytes(File(C.Name), C.Bytes);
        EXPECT_EQ(RecordingKindOf(C.Bytes, C.Name), C.Kind);
        EXPECT_EQ(IsAcmRecording(File(C.Name)), C.Kind == TRecordingKind::rkAcm);
        const TRecording FromFile = LoadRecording(File(C.Name));
        // The bytes are handed over with the path as their name. The decoded samples are compared
        // with those of the file written above, so both ways in must end in the same result.
        const TRecording FromBytes = LoadRecordingFromBytes(C.Bytes, File(C.Name));
        EXPECT_EQ(FromBytes.Kind, C.Kind);
        EXPECT_EQ(FromBytes.FormatName, FromFile.FormatName);
        EXPECT_EQ(SixteenBitSamples(*FromBytes.Buffer), SixteenBitSamples(*FromFile.Buffer));
    }
    // Too short to tell by content: the extension decides.
    EXPECT_EQ(RecordingKindOf(std::vector<uint8_t>{0x97, 0x28}, "x.ACM"), TRecordingKind::rkAcm);
    // Two bytes are half of the signature 97 28 03 01, so they must not count as ACM here. The
    // upper-case .ACM above must be accepted like .acm.
    EXPECT_EQ(RecordingKindOf(std::vector<uint8_t>{0x97, 0x28}, "x.wav"), TRecordingKind::rkWav);
}

TEST(RecordingSamples, TheAnalysisSilenceCoversOnlyTheStartUpBurst) {
    const std::unique_ptr<TAudioBuffer> B = BufferFromSpeechSamples(std::vector<int16_t>(300, 1000));
    SilenceAcmStart(*B);
    EXPECT_EQ(B->SampleCount(), 300);
    EXPECT_EQ(B->Samples(255), 0.0);
    // The first 256 samples, indexes 0 to 255, become zero and the rest keep their values. The
    // count stays 300, so the timing of what follows does not shift.
    EXPECT_EQ(B->Samples(256), 1000 / 32768.0);
    const std::unique_ptr<TAudioBuffer> Short = BufferFromSpeechSamples(std::vector<int16_t>(10, -5));
    // With 10 samples, fewer than the 256 to be silenced, the whole buffer becomes zero and keeps
    // its length.
    SilenceAcmStart(*Short);
    EXPECT_EQ(Short->SampleCount(), 10);
    EXPECT_EQ(Short->Samples(9), 0.0);
}

TEST(RecordingSamples, MonoWavBytesReadBackExactly) {
    const std::vector<int16_t> S = {0, 1, -1, 32767, -32768, 1234};
    const std::vector<uint8_t> Bytes = MonoWavBytes(S, 11025);
    // Six samples of two bytes are 12 bytes after the 44-byte header. The values include both
    // 16-bit extremes, where a wrong scale or clamp would show.
    ASSERT_EQ(Bytes.size(), 44 + 12u);
    EXPECT_EQ(CanonicalWavBytes(S, 11025), Bytes);
}

}  // namespace
