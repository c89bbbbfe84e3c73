// The convert subcommand, run in-process: WAV to ACM and back.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "audio/AcmTestSupport.h"
#include "audio/uAcmDecoder.h"
#include "support/Samples.h"
#include "support/TempDir.h"

using namespace quorvane;
using namespace quorvane::acmtest;

namespace {

// Runs convert in-process and judges it by exit code, output texts and the files it leaves. Run
// puts the subcommand name first, so tests pass just paths and options. GoogleTest builds a new
// fixture object for each test, so the temporary folder starts fresh and the names reused between
// tests cannot meet. Results are read back through the decoder or compared byte for byte with a
// sample.
class ConvertCommand : public testing::Test {
protected:
    std::string File(const std::string& Name) const { return Temp.File(Name); }

    static test::TCliResult Run(const std::vector<std::string>& Args) {
        std::vector<std::string> Full = {"convert"};
        Full.insert(Full.end(), Args.begin(), Args.end());
        return test::RunCliWith(Full);
    }

    test::TTempDir Temp;
    const std::filesystem::path& Dir = Temp.Path();
};

// Samples before QuietStart keep the vector's zeros, so QuietStart equal to Count gives pure
// silence. The phase counts from sample 0, not from QuietStart: at 22050 Hz with Level 8000,
// sample 1 is already about 1136. Level must stay within 32767 to fit int16_t.
std::vector<int16_t> Tone(size_t Count, int32_t Rate, size_t QuietStart, double Level) {
    std::vector<int16_t> S(Count);
    for (size_t I = QuietStart; I < Count; ++I)
        S[I] = static_cast<int16_t>(std::lround(Level * std::sin(2 * 3.14159265358979 * 500 * I / Rate)));
    return S;
}

TEST_F(ConvertCommand, WavAtAnotherRateBecomesGameAcm) {
    // One second at 44100 Hz must become 22050 samples. The 2000 quiet samples shrink to about
    // 1000, still above the 512 named in the loud-start warning, so no silence is added and the
    // count stays exact.
    WriteBytes(File("voice.wav"), CanonicalWavBytes(Tone(44100, 44100, 2000, 10000), 44100));
    const test::TCliResult R = Run({File("voice.wav"), File("VOICE.ACM")});
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    EXPECT_TRUE(R.Out.starts_with(File("VOICE.ACM") + ": 22050 samples at 22050 Hz, ")) << R.Out;
    const TAcmDecoder Decoder = TAcmDecoder::FromFile(File("VOICE.ACM"));
    EXPECT_EQ(Decoder.Header().SampleRate, 22050);
    EXPECT_EQ(Decoder.Header().Channels, 1);
    const std::vector<int16_t> S = Decoder.Decode();
    ASSERT_EQ(S.size(), 22050u);
    // The 500 Hz tone keeps its level: the RMS of the second half is 10000 / sqrt 2.
    double P = 0;
    // The half second from sample 11025 holds 250 whole periods of 500 Hz, so no partial cycle
    // shifts the RMS from about 7071.
    for (size_t I = 11025; I < S.size(); ++I) P += static_cast<double>(S[I]) * S[I];
    EXPECT_NEAR(std::sqrt(P / 11025), 10000 / std::sqrt(2.0), 50);
}

TEST_F(ConvertCommand, LoudStartIsReportedAndStepIsUsed) {
    // Sample 0 alone is silent, so 511 more samples are needed to reach 512, and 5000 + 511 gives
    // the 5511 in the output.
    WriteBytes(File("loud.wav"), CanonicalWavBytes(Tone(5000, 22050, 1, 8000)));
    const test::TCliResult R = Run({File("loud.wav"), File("loud.acm"), "--step", "8"});
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_EQ(R.Err,
              "warning: The recording is not silent in its first 512 samples: 511 samples of silence were put before "
              "it in the ACM file\n");
    EXPECT_NE(R.Out.find(": 5511 samples at 22050 Hz, "), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find(", step 8)"), std::string::npos) << R.Out;
}

TEST_F(ConvertCommand, GameAcmBecomesExactlyItsDecodedWav) {
    QUORVANE_NEED_SAMPLES(SamplesDir() / "mcs43alt.acm");
    const test::TCliResult R = Run({(SamplesDir() / "mcs43alt.acm").string(), File("mcs43alt.wav")});
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_EQ(R.Out, File("mcs43alt.wav") + ": 8451 samples at 22050 Hz\n");
    EXPECT_EQ(ReadBytes(File("mcs43alt.wav")), ReadBytes(SamplesDir() / "mcs43alt.wav"));
}

TEST_F(ConvertCommand, FailuresAndMisuse) {
    WriteBytes(File("bad.acm"), {1, 2, 3});
    // QuietStart equals Count, so this is a valid but silent WAV file; the misuse cases that read
    // it turn on the file extensions and options, not on the sound.
    WriteBytes(File("ok.wav"), CanonicalWavBytes(Tone(100, 22050, 100, 0)));
    struct TCase {
        std::vector<std::string> Args;
        int Code;
        std::string Err;
    };
    const std::vector<TCase> Cases = {
        {{File("bad.acm"), File("out.wav")},
         1,
         "error: Invalid ACM file " + File("bad.acm") + ": shorter than the 14-byte header\n"},
        {{File("none.acm"), File("out.wav")}, 1, "error: File not found: " + File("none.acm") + "\n"},
        {{File("ok.wav"), File("out.mp3")},
         2,
         "error: convert takes a .wav and writes an .acm, or takes an .acm and writes a .wav; got \".wav\" to "
         "\".mp3\"\n"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Args[0] + " -> " + C.Args[1]);
        const test::TCliResult R = Run(C.Args);
        EXPECT_EQ(R.Code, C.Code);
        EXPECT_EQ(R.Err, C.Err);
        // The cases share the name out.wav, so a file left by one failure would also fail the
        // cases after it.
        EXPECT_FALSE(std::filesystem::exists(File("out.wav")));
    }
    const test::TCliResult Both = Run({File("ok.wav"), File("ok.acm"), "--step", "8", "--bits", "4"});
    EXPECT_EQ(Both.Code, 2);
    EXPECT_NE(Both.Err.find("excludes"), std::string::npos) << Both.Err;
}

}  // namespace
