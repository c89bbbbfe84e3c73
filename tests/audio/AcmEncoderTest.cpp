/*
 * Encodes synthetic and recorded sound with TAcmEncoder and decodes the bytes again with
 * TAcmDecoder to judge length, error, size and warnings. RoundTrip is the common path: it fills a
 * TTrip with the encoder's result, the decoded header and samples, and the number of data bits
 * read. Snr and MaxError then compare input and output, shifted by LeadingSilence because the
 * encoder may put silence before a loud start. The AcmFfmpeg tests also pass the bytes to the
 * ffmpeg program through a temporary directory and require its samples to equal those of
 * TAcmDecoder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "AcmTestSupport.h"
#include "audio/uAcmDecoder.h"
#include "audio/uAcmEncoder.h"
#include "support/Samples.h"
#include "support/Throws.h"

using namespace quorvane;
using namespace quorvane::acmtest;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Voiced syllables over a little noise, after 600 samples of silence.
std::vector<int16_t> Speech(size_t Count, double Level = 9000) {
    // The 600 silent samples exceed the 512 that the encoder wants silent, so this signal gets no
    // extra silence. A Count up to 600 gives silence alone.
    std::vector<int16_t> S(Count);
    uint32_t Noise = 99;
    for (size_t I = 0; I < Count; ++I) {
        const double T = static_cast<double>(I) / 22050;
        // Unsigned arithmetic wraps modulo 2^32, and the seed is fixed, so each run gets the same
        // noise. The top 24 bits are scaled to -0.5 to 0.5 below and add at most 0.05 to Voice.
        Noise = Noise * 1664525u + 1013904223u;
        const double Voice = 0.6 * std::sin(2 * Pi * 150 * T) + 0.3 * std::sin(2 * Pi * 720 * T) +
                             0.1 * (static_cast<double>(Noise >> 8) / (1 << 24) - 0.5);
        // The squared sine peaks four times a second, one syllable each. Voice stays within 0.6 +
        // 0.3 + 0.05 = 0.95, so the default level reaches at most 8550 and the cast to 16 bits
        // cannot overflow.
        const double Envelope = I < 600 ? 0.0 : std::pow(std::sin(Pi * 4 * T), 2);
        S[I] = static_cast<int16_t>(std::lround(Level * Envelope * Voice));
    }
    return S;
}

struct TTrip {
    TAcmEncodeResult Encoded;
    TAcmHeader Header;
    std::vector<int16_t> Decoded;
    // Data bits the decoder read, without the header; compared with the file size it shows whether
    // bytes are left over.
    uint64_t CodedBits = 0;
};

// Decodes the encoder's own bytes, so an encoder error that makes the stream illegal appears as an
// exception from the decoder.
TTrip RoundTrip(const std::vector<int16_t>& Input, TAcmQuality Quality = {}) {
    TTrip T;
    T.Encoded = TAcmEncoder(Quality).Encode(Input);
    const TAcmDecoder Decoder(T.Encoded.Bytes, "out.acm");
    T.Header = Decoder.Header();
    T.Decoded = Decoder.Decode(&T.CodedBits);
    return T;
}

// Over the input's own samples (after any silence the encoder put first).
double Snr(const std::vector<int16_t>& Input, const TTrip& T) {
    // Signal-to-noise ratio in decibels. T.Decoded must hold at least LeadingSilence +
    // Input.size() samples, since the index is not checked.
    double Signal = 0;
    double Noise = 0;
    for (size_t I = 0; I < Input.size(); ++I) {
        const double D = T.Decoded[I + static_cast<size_t>(T.Encoded.LeadingSilence)] - static_cast<double>(Input[I]);
        Signal += static_cast<double>(Input[I]) * Input[I];
        Noise += D * D;
    }
    // The floor of 1e-9 keeps an exact copy from dividing by zero.
    return 10 * std::log10(Signal / std::max(Noise, 1e-9));
}

// The largest difference of a single sample, which an average such as Snr can hide. The 16-bit
// values are subtracted as int, so even 32767 - (-32768) does not overflow. The index needs the
// same length as in Snr.
int32_t MaxError(const std::vector<int16_t>& Input, const TTrip& T) {
    int32_t Worst = 0;
    for (size_t I = 0; I < Input.size(); ++I)
        Worst = std::max(Worst, std::abs(T.Decoded[I + static_cast<size_t>(T.Encoded.LeadingSilence)] - Input[I]));
    return Worst;
}

std::string LoudStartWarning(int32_t Samples) {
    return "The recording is not silent in its first 512 samples: " + std::to_string(Samples) +
           " samples of silence were put before it in the ACM file";
}

// ---- Round trips through our decoder ----

TEST(AcmEncoder, WritesTheGamesLayoutWithTheTrueCountAndTheLastByteFlushed) {
    // 2047, 2048 and 2049 lie around the block size 16 << 7 = 2048: a block one sample short, a
    // full one, and one sample into a second. The count must stay true although whole blocks are
    // coded.
    for (size_t Count : {size_t{1}, size_t{2047}, size_t{2048}, size_t{2049}, size_t{30001}}) {
        SCOPED_TRACE(Count);
        const std::vector<int16_t> Input = Speech(Count);
        const TTrip T = RoundTrip(Input);
        EXPECT_EQ(T.Header.SampleCount, Count);
        EXPECT_EQ(T.Header.Channels, 1);
        EXPECT_EQ(T.Header.SampleRate, 22050);
        EXPECT_EQ(T.Header.Levels, 7);
        EXPECT_EQ(T.Header.Rows, 16);
        EXPECT_EQ(T.Decoded.size(), Count);
        EXPECT_EQ(T.Encoded.LeadingSilence, 0);
        EXPECT_TRUE(T.Encoded.Warnings.empty());
        // Every coded bit is inside the file, and nothing follows the last one.
        EXPECT_EQ((T.CodedBits + 7) / 8, T.Encoded.Bytes.size() - AcmHeaderSize);
    }
}

TEST(AcmEncoder, DefaultQualityKeepsSpeechCloseAndSmall) {
    const std::vector<int16_t> Input = Speech(22050 * 3);
    const TTrip T = RoundTrip(Input);
    EXPECT_GT(Snr(Input, T), 38.0);
    EXPECT_LT(MaxError(Input, T), 400);
    // Bits per sample over the whole file, header included, against 16 in the uncompressed input.
    EXPECT_LT(8.0 * static_cast<double>(T.Encoded.Bytes.size()) / static_cast<double>(Input.size()), 5.7);
}

TEST(AcmEncoder, ConstantStepSetsTheError) {
    const std::vector<int16_t> Input = Speech(22050 * 2);
    // With qkStep the number is the quantiser step itself; with qkBitsPerSample it is a size
    // budget.
    const TTrip Fine = RoundTrip(Input, {TAcmQualityKind::qkStep, 4});
    const TTrip Coarse = RoundTrip(Input, {TAcmQualityKind::qkStep, 64});
    EXPECT_EQ(Fine.Encoded.Step, 4);
    EXPECT_EQ(Coarse.Encoded.Step, 64);
    // Error RMS is about 0.8 x step: 20 log10(64 / 4) = 24 dB apart.
    EXPECT_NEAR(Snr(Input, Fine) - Snr(Input, Coarse), 24.0, 3.0);
    EXPECT_GT(Fine.Encoded.Bytes.size(), Coarse.Encoded.Bytes.size() * 3 / 2);
}

TEST(AcmEncoder, BitBudgetBoundsTheSize) {
    const std::vector<int16_t> Input = Speech(22050 * 2);
    for (double Budget : {2.5, 4.0, 6.0}) {
        SCOPED_TRACE(Budget);
        const TTrip T = RoundTrip(Input, {TAcmQualityKind::qkBitsPerSample, Budget});
        const double Bits = 8.0 * static_cast<double>(T.Encoded.Bytes.size()) / static_cast<double>(Input.size());
        // The header's 14 bytes are counted too, but over 44100 samples they add only 112 / 44100
        // = 0.0025 bits each, so the margin of 0.1 is nearly all for the coded data.
        EXPECT_LE(Bits, Budget + 0.1);
        EXPECT_GT(Bits, Budget * 0.7);  // uses what it is given
    }
}

TEST(AcmEncoder, LoudStartGetsSilenceBeforeItAndAWarning) {
    struct TCase {
        const char* Name;
        size_t FirstLoud;
        int32_t Expected;
    };
    // The silence added fills up to 512: a first loud sample at 300 needs 212 more, one at 511
    // needs 1, and one at 512 none.
    for (const TCase& C :
         {TCase{"AtOnce", 0, 512}, TCase{"After300", 300, 212}, TCase{"After511", 511, 1}, TCase{"After512", 512, 0}}) {
        SCOPED_TRACE(C.Name);
        std::vector<int16_t> Input(20000, 0);
        // A cosine starts at its peak, so the case AtOnce begins with a full 12000 rather than
        // rising from zero.
        for (size_t I = C.FirstLoud; I < Input.size(); ++I)
            Input[I] = static_cast<int16_t>(std::lround(12000 * std::cos(2 * Pi * 440 * I / 22050.0)));
        const TTrip T = RoundTrip(Input);
        EXPECT_EQ(T.Encoded.LeadingSilence, C.Expected);
        // The count in the file includes the added silence. This must stop the test on failure,
        // because MaxError and Snr index up to that length.
        ASSERT_EQ(T.Decoded.size(), Input.size() + static_cast<size_t>(C.Expected));
        if (C.Expected > 0) {
            ASSERT_EQ(T.Encoded.Warnings.size(), 1u);
            EXPECT_EQ(T.Encoded.Warnings[0], LoudStartWarning(C.Expected));
        } else {
            EXPECT_TRUE(T.Encoded.Warnings.empty());
        }
        // The onset survives: without the silence it would be off by thousands.
        EXPECT_LT(MaxError(Input, T), 300);
        EXPECT_GT(Snr(Input, T), 35.0);
    }
}

TEST(AcmEncoder, SilenceStaysExactlySilentAndSmall) {
    const std::vector<int16_t> Input(22050, 0);
    const TTrip T = RoundTrip(Input);
    // Comparing whole vectors also proves that no silence was added, since the lengths must agree.
    EXPECT_EQ(T.Decoded, Input);
    EXPECT_TRUE(T.Encoded.Warnings.empty());
    // 11 blocks of nothing but ZERO columns cost 660 bits each; one column of
    // zero pairs (8 bits), four of them split (3 bits each), ends them on a byte.
    EXPECT_EQ(T.Encoded.Bytes.size(), AcmHeaderSize + (11 * 660 + 8 + 4 * 3) / 8);
}

TEST(AcmEncoder, FullScaleSquaresAreMadeQuieterInsteadOfWrappingAround) {
    for (int32_t Period : {2, 50, 441}) {
        SCOPED_TRACE(Period);
        std::vector<int16_t> Input(22050);
        // Period is the length of one level, so a full cycle is twice as long. The signal starts
        // at -32768, which also calls for the leading silence.
        for (size_t I = 0; I < Input.size(); ++I) Input[I] = (I / static_cast<size_t>(Period)) % 2 ? 32767 : -32768;
        for (const TAcmQuality& Q :
             {TAcmQuality{}, TAcmQuality{TAcmQualityKind::qkStep, 1}, TAcmQuality{TAcmQualityKind::qkStep, 200}}) {
            const TTrip T = RoundTrip(Input, Q);
            // The warnings come in a fixed order, silence first and level second, and both are
            // indexed below.
            ASSERT_EQ(T.Encoded.Warnings.size(), 2u);
            EXPECT_EQ(T.Encoded.Warnings[0], LoudStartWarning(512));
            EXPECT_TRUE(T.Encoded.Warnings[1].starts_with("The recording was made "));
            EXPECT_TRUE(T.Encoded.Warnings[1].ends_with(" dB quieter to fit the 16-bit range of ACM"));
            // Compared with the input at the level it was made: a wrapped sample would be about 65536 off.
            double Cross = 0;
            double Power = 0;
            for (size_t I = 0; I < Input.size(); ++I) {
                // 512 is the leading silence that the first warning announces.
                Cross += static_cast<double>(Input[I]) * T.Decoded[I + 512];
                Power += static_cast<double>(Input[I]) * Input[I];
            }
            // The least-squares gain: the factor on Input that brings it closest to the decoded
            // samples. Comparing with Gain x Input separates the intended level change from real
            // errors.
            const double Gain = Cross / Power;
            EXPECT_GT(Gain, 0.3);
            EXPECT_LT(Gain, 1.0);
            double Worst = 0;
            for (size_t I = 0; I < Input.size(); ++I)
                Worst = std::max(Worst, std::fabs(T.Decoded[I + 512] - Gain * Input[I]));
            // A quarter of 65536, so overshoot at the edges passes while a wrapped sample fails.
            EXPECT_LT(Worst, 16384);
        }
    }
}

TEST(AcmEncoder, OneSampleRecordings) {
    // A faint first sample gets no silence before it; the decoder's zero start
    // state may lose it, but the length stays.
    for (const TAcmQuality& Q : {TAcmQuality{}, TAcmQuality{TAcmQualityKind::qkStep, 1}}) {
        const TTrip Quiet = RoundTrip({7}, Q);
        EXPECT_EQ(Quiet.Encoded.LeadingSilence, 0);
        ASSERT_EQ(Quiet.Decoded.size(), 1u);
        EXPECT_LE(std::abs(Quiet.Decoded[0]), 9);
    }
    // One loud sample gets the full 512 samples of silence, so it comes out at index 512 of 513.
    const TTrip Loud = RoundTrip({-12000});
    EXPECT_EQ(Loud.Encoded.LeadingSilence, 512);
    ASSERT_EQ(Loud.Decoded.size(), 513u);
    EXPECT_NEAR(Loud.Decoded[512], -12000, 200);
}

TEST(AcmEncoder, RefusesWhatItCannotWrite) {
    struct TCase {
        std::vector<int16_t> Input;
        TAcmQuality Quality;
        std::string Message;
    };
    // A budget of 0 is refused although the message reads "outside 0 to 16": the lower limit
    // itself is excluded. The first case has a valid quality, so only the empty input can cause
    // the refusal.
    const std::vector<TCase> Cases = {
        {{}, {}, "Cannot write an ACM file without samples"},
        {{1}, {TAcmQualityKind::qkStep, 0}, "ACM step 0 outside 1 to 32767"},
        {{1}, {TAcmQualityKind::qkStep, 40000}, "ACM step 40000 outside 1 to 32767"},
        {{1}, {TAcmQualityKind::qkBitsPerSample, 0}, "ACM budget of 0 bits per sample outside 0 to 16"},
        {{1}, {TAcmQualityKind::qkBitsPerSample, 17}, "ACM budget of 17 bits per sample outside 0 to 16"},
    };
    for (const TCase& C : Cases) {
        EXPECT_THAT([&] { (void)TAcmEncoder(C.Quality).Encode(C.Input); }, test::ThrowsExactly<EAcmError>(C.Message));
    }
}

// ---- The game's lines, encoded again ----

TEST(AcmEncoder, GameLinesMeetTheQualityAndSizeTargets) {
    QUORVANE_NEED_SAMPLES(SamplesDir() / "hak101.acm");
    double Sum = 0;
    int Lines = 0;
    for (const std::string& Name : RealLines()) {
        // rfind with position 0 can match only at the start, so this keeps the names beginning
        // with hak and skips mcs43alt.
        if (Name.rfind("hak", 0) != 0) continue;
        SCOPED_TRACE(Name);
        const std::vector<int16_t> Input = CanonicalWavSamples(SamplesDir() / (Name + ".wav"));
        const TTrip T = RoundTrip(Input);
        const double Line = Snr(Input, T);
        EXPECT_GE(Line, 32.0);
        // At most one and a half times the size of the shipped ACM of the same line.
        EXPECT_LE(static_cast<double>(T.Encoded.Bytes.size()),
                  1.5 * static_cast<double>(std::filesystem::file_size(SamplesDir() / (Name + ".acm"))));
        Sum += Line;
        ++Lines;
    }
    // Guards against a name list that shrinks unnoticed, which would weaken the average below.
    EXPECT_EQ(Lines, 20);
    EXPECT_GE(Sum / Lines, 40.0);
}

// ---- An independent decoder ----

// What FFmpeg makes of a file: its exit code, what it printed at error level
// and the samples.
struct TFfmpegRun {
    int Code = -1;
    std::string Err;
    std::vector<int16_t> Samples;
};

// Writes the ACM file, lets ffmpeg convert it to raw samples, then reads back the samples and the
// error text. The three files share Name, so a name should be used once per directory.
TFfmpegRun RunFfmpeg(const std::filesystem::path& Dir, const std::string& Name, const std::vector<uint8_t>& Acm) {
    const auto In = Dir / (Name + ".acm");
    const auto Raw = Dir / (Name + ".raw");
    const auto Err = Dir / (Name + ".err");
    WriteBytes(In, Acm);
    // -nostdin keeps ffmpeg from reading the test's input and -y from asking before overwriting.
    // With the log level at error, a clean run leaves the .err file empty. The output is
    // headerless little-endian 16-bit data.
    const std::string Command = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" + In.string() +
                                "' -f s16le -c:a pcm_s16le '" + Raw.string() + "' 2>'" + Err.string() + "'";
    TFfmpegRun R;
    const int Status = std::system(Command.c_str());
#ifdef _WIN32
    R.Code = Status;
#else
    // On POSIX the result of system is a wait status, not an exit code; -1 stands for a process
    // that did not exit normally.
    R.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
#endif
    const std::vector<uint8_t> ErrBytes = ReadBytes(Err);
    R.Err.assign(ErrBytes.begin(), ErrBytes.end());
    // If ffmpeg wrote no output, ReadBytes yields an empty vector, and Samples stays empty instead
    // of throwing.
    const std::vector<uint8_t> Bytes = ReadBytes(Raw);
    for (size_t I = 0; I + 1 < Bytes.size(); I += 2)
        R.Samples.push_back(static_cast<int16_t>(Bytes[I] | (Bytes[I + 1] << 8)));
    return R;
}

bool HaveFfmpeg() { return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

class AcmFfmpeg : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
        // The random suffix keeps test runs that share the temporary directory apart.
        Dir =
            std::filesystem::temp_directory_path() / ("quorvane-acm-ffmpeg-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(Dir);
    }
    // GoogleTest calls this after a skipped SetUp too, when Dir is still empty. The overload with
    // an error code does not throw on a filesystem error, so a failed cleanup does not fail the
    // test.
    void TearDown() override {
        std::error_code Ec;
        std::filesystem::remove_all(Dir, Ec);
    }
    std::filesystem::path Dir;
};

TEST_F(AcmFfmpeg, DecodesEveryWrittenFileToOurSamples) {
    std::vector<int16_t> Square(5000);
    for (size_t I = 0; I < Square.size(); ++I) Square[I] = (I / 30) % 2 ? 32767 : -32768;
    std::vector<int16_t> Noise(9000);
    uint32_t R = 5;
    for (int16_t& S : Noise) {
        R = R * 1664525u + 1013904223u;
        // The upper 16 bits of the generator, read as signed, cover the full 16-bit range.
        S = static_cast<int16_t>(R >> 16);
    }
    struct TCase {
        const char* Name;
        std::vector<int16_t> Input;
        TAcmQuality Quality;
        bool Clean = true;  // FFmpeg exits 0 and says nothing
    };
    const std::vector<TCase> Cases = {
        {"speech", Speech(40001), {}},
        {"fine", Speech(10000), {TAcmQualityKind::qkStep, 2}},
        {"square", Square, {}},
        // Full-scale noise at the finest step, blocks at the size FFmpeg can
        // take: no block can end on a byte without wrapping around, so the
        // last byte stays partial and FFmpeg complains after the last sample.
        {"noise-step-1", Noise, {TAcmQualityKind::qkStep, 1}, false},
        {"one", {-9000}, {}},
        {"silence", std::vector<int16_t>(3000, 0), {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TTrip T = RoundTrip(C.Input, C.Quality);
        const TFfmpegRun Run = RunFfmpeg(Dir, C.Name, T.Encoded.Bytes);
        // Compared with our decoder's output rather than the input, because coding is lossy and
        // the encoder may add silence or lower the level. Both decoders must agree to the last
        // bit.
        EXPECT_EQ(Run.Samples, T.Decoded);
        if (C.Clean) {
            EXPECT_EQ(Run.Code, 0);
            EXPECT_EQ(Run.Err, "");
        }
    }
}

// FFmpeg failed on a byte left after the last sample: short files showed it
// as an error exit, longer ones as messages. Every length ends on a byte now.
TEST_F(AcmFfmpeg, ReadsEveryLengthWithoutComplaint) {
    std::vector<size_t> Lengths = {1,    2,    100,  511,  512,   513,   2047,  2048,
                                   2049, 4094, 4095, 8451, 10000, 21999, 22050, 30000};
    // Adds ten lengths from 37 to 27028. The step is odd, so they alternate between even and odd,
    // and thus between silent and loud starts.
    for (size_t Count = 37; Count <= 30000; Count += 2999) Lengths.push_back(Count);
    for (const size_t Count : Lengths) {
        SCOPED_TRACE(Count);
        // Every other length loud from the first sample on: the encoder then puts silence first.
        const bool LoudStart = Count % 2 == 1;
        {
            std::vector<int16_t> Input = Speech(Count + (LoudStart ? 600 : 0));
            // Removes the silent lead of Speech. Having asked for 600 more samples, this leaves
            // exactly Count.
            if (LoudStart) Input.erase(Input.begin(), Input.begin() + 600);
            const TTrip T = RoundTrip(Input);
            // Stricter than rounding up to whole bytes: the coded bits themselves must end on a
            // byte boundary.
            EXPECT_EQ(T.CodedBits % 8, 0u);
            EXPECT_EQ(T.CodedBits / 8, T.Encoded.Bytes.size() - AcmHeaderSize);
            const TFfmpegRun Run = RunFfmpeg(Dir, std::to_string(Count), T.Encoded.Bytes);
            EXPECT_EQ(Run.Code, 0);
            EXPECT_EQ(Run.Err, "");
            EXPECT_EQ(Run.Samples, T.Decoded);
        }
    }
}

}  // namespace
