/*
 * Drives the lip generator from outside: it writes small WAV and LIP files into a temporary
 * folder, runs the engine on them and compares results, progress calls, debug lines and file bytes
 * with expected values. The expected LIP bytes are built separately, by handing a normalized
 * buffer to the frame or segment functions and saving through TFalloutLipFileV2, so a generation
 * is checked against its own building blocks. A fixture shared by nearly all tests owns the
 * folder, one engine and two logs; the debug sink it installs is global and has to be put back
 * after a test. The last test compares generated files with shipped sample recordings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "engine/uLipGenerator.h"
#include "engine/uRecordingPipeline.h"
#include "support/LipBytes.h"
#include "support/Samples.h"
#include "support/TempDir.h"
#include "support/Throws.h"
#include "support/WavBytes.h"

namespace quorvane {
namespace {

using test::TBytes;
using test::TTempDir;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// One call of the progress handler. The defaulted comparison is what lets whole sequences be
// checked with EXPECT_EQ and ElementsAre.
struct TProgressCall {
    int32_t Progress;
    std::string Status;
    bool operator==(const TProgressCall&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TProgressCall. Without it a failed sequence check would print raw bytes instead of the
// percentage and the status.
void PrintTo(const TProgressCall& C, std::ostream* Os) { *Os << "(" << C.Progress << ", \"" << C.Status << "\")"; }

// Records progress calls and debug lines of one engine.
class LipGeneratorTest : public ::testing::Test {
protected:
    // The debug sink is set through a free function, not on the engine, so it outlives a test. The
    // lambda captures this fixture, and TearDown therefore puts the former sink back before the
    // fixture is destroyed; a sink left behind would write into a dead DebugLines.
    void SetUp() override {
        FPreviousSink = SetDebugSink([this](const std::string& Line) { DebugLines.push_back(Line); });
        // Wires up the fixture's own engine. Tests that create another generator have to set a
        // handler on it themselves, or Progress stays empty.
        Engine.SetOnProgress([this](int32_t P, const std::string& S) { Progress.push_back({P, S}); });
    }
    void TearDown() override { SetDebugSink(FPreviousSink); }

    // Reads the options, lets the caller change some of them and stores the whole set again.
    // Changes therefore add up within a test: after one call switches Normalize off, it stays off
    // for the later generations of that test.
    void SetOption(auto Change) {
        TLipGenOptions O = Engine.Options();
        Change(O);
        Engine.SetOptions(O);
    }

    // The buffer a file-based generation analyses.
    static std::unique_ptr<TAudioBuffer> LoadNormalized(const std::string& Wav) {
        // Normalize is called unconditionally, so the buffer corresponds to a file generation with
        // the Normalize option on, which is the default. Tests that compare bytes against this
        // buffer must leave that option alone.
        TWavReader Reader(Wav);
        auto Buffer = Reader.LoadToBuffer();
        Buffer->Normalize();
        return Buffer;
    }

    TTempDir Dir;
    TLipGenerator Engine;
    // Grows over all generations of a test. Tests that check several runs clear it in between,
    // since otherwise the calls of the earlier run would stand in front of the expected ones.
    std::vector<TProgressCall> Progress;
    std::vector<std::string> DebugLines;

private:
    TDebugSink FPreviousSink;
};

// The steps of a successful generation with default options. Tests pick entries by index to
// describe shorter runs: index 2 is the normalizing step, which drops out when that option is off,
// and a failing run ends with the entry of the step it failed in.
const std::vector<TProgressCall> FullSequence = {{10, "Loading WAV..."},   {30, "Buffering audio..."},
                                                 {40, "Normalizing..."},   {60, "Analyzing signal..."},
                                                 {80, "Saving LIP V2..."}, {100, "Done."}};

// ---- Options ----

TEST_F(LipGeneratorTest, FreshEngineHasTheDefaultOptions) {
    const TLipGenOptions O = TLipGenerator().Options();
    EXPECT_EQ(O.FPS, 12);
    // Exact comparison of doubles works here because the expected value is the plain literal and
    // no arithmetic lies in between.
    EXPECT_EQ(O.Threshold, 0.08);
    EXPECT_TRUE(O.Normalize);
    EXPECT_FALSE(O.IncludeExtendedData);
    EXPECT_EQ(O.MinSilenceDuration, 0.1);
    EXPECT_EQ(O.MinPhonemeDuration, 0.05);
    EXPECT_FALSE(O.DebugMode);
    EXPECT_EQ(O.DialogText, "");
    // A new engine has no progress handler, so the handler it returns tests as false.
    EXPECT_FALSE(TLipGenerator().OnProgress());
}

// One pair of frame rate and threshold with the verdict expected for it. For valid cases Error
// stays empty and is not compared.
struct TOptionCase {
    int32_t Fps;
    double Threshold;
    bool Valid;
    std::string Error = "";  // what names the wrong option and its value
};

// Joins the fixture with the parameter interface, so a parameterized test gets GetParam() together
// with the engine, the folder and the logs.
class OptionCheckTest : public LipGeneratorTest, public ::testing::WithParamInterface<TOptionCase> {};

TEST_P(OptionCheckTest, AcceptsOnlyTheGameFrameRatesAndThresholdsFromZeroToOne) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(0.5));
    const std::string Lip = Dir.File("voice.lip");
    SetOption([&](TLipGenOptions& O) {
        O.FPS = GetParam().Fps;
        O.Threshold = GetParam().Threshold;
    });
    // The input is a good recording, so a failure can come only from the options. Both paths are
    // expected in the result in either case, which lets a caller tell which job was refused.
    const TLipGenResult R = Engine.GenerateFromFile(Wav, Lip);
    EXPECT_EQ(R.Success, GetParam().Valid) << R.ErrorMessage;
    EXPECT_EQ(R.InputFile, Wav);
    EXPECT_EQ(R.OutputFile, Lip);
    if (GetParam().Valid) {
        EXPECT_EQ(Progress, FullSequence);
    } else {
        EXPECT_EQ(R.ErrorMessage, GetParam().Error);
        // No progress at all, not even the 10 percent of loading, shows that the options are
        // checked before the WAV file is touched. The missing output file shows the same for the
        // writing end.
        EXPECT_THAT(Progress, IsEmpty());
        EXPECT_THAT(R.Warnings, IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(Lip));
    }
}

// The threshold goes in as ready text, so the cases below state exactly how a value must be
// printed, for example -0.01, nan or inf. The frame rate is an integer and goes in as a number.
constexpr const char* FpsError = "Invalid generator options: the frame rate is %d; it must be 10, 12 or 15";
constexpr const char* ThresholdError = "Invalid generator options: the threshold is %s; it must be from 0 to 1";

// The limits 0.0 and 1.0 themselves are valid, and -0.01 and 1.01 lie just outside. NaN has its
// own case because it compares false with everything: a check written as "below 0 or above 1"
// would let it pass, so the check has to ask whether the value lies inside the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionCheckTest,
    ::testing::Values(TOptionCase{10, 0.08, true}, TOptionCase{12, 0.08, true}, TOptionCase{15, 0.08, true},
                      TOptionCase{11, 0.08, false, Format(FpsError, {11})},
                      TOptionCase{24, 0.08, false, Format(FpsError, {24})},
                      TOptionCase{0, 0.08, false, Format(FpsError, {0})}, TOptionCase{12, 0.0, true},
                      TOptionCase{12, 1.0, true}, TOptionCase{12, -0.01, false, Format(ThresholdError, {"-0.01"})},
                      TOptionCase{12, 1.01, false, Format(ThresholdError, {"1.01"})},
                      TOptionCase{12, std::numeric_limits<double>::quiet_NaN(), false, Format(ThresholdError, {"nan"})},
                      TOptionCase{12, std::numeric_limits<double>::infinity(), false, Format(ThresholdError, {"inf"})},
                      // Both wrong: the frame rate is named first.
                      TOptionCase{11, 2.0, false, Format(FpsError, {11})}));

// ---- Debug lines ----

TEST_F(LipGeneratorTest, WritesNoDebugLinesWhileDebugModeIsOff) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(0.5));
    ASSERT_TRUE(Engine.GenerateFromFile(Wav, Dir.File("voice.lip")).Success);
    // A frame rate of 11 makes the second call fail in the option check. Together the two calls
    // cover a successful run and a refused one, and both have to stay silent.
    SetOption([](TLipGenOptions& O) { O.FPS = 11; });
    (void)Engine.GenerateFromFileWithText(Wav, Dir.File("voice.lip"), "hello");
    EXPECT_THAT(DebugLines, IsEmpty());
}

TEST_F(LipGeneratorTest, FailedOptionCheckLogsTheStartAndTheOptionsWithTheRegionalSeparator) {
    // The format settings are global to the process. They are put back before the expectation is
    // evaluated, so the decimal comma cannot leak into later tests that format numbers.
    const TFormatSettings Saved = DefaultFormatSettings();
    DefaultFormatSettings().DecimalSeparator = ',';
    SetOption([](TLipGenOptions& O) {
        O.DebugMode = true;
        O.FPS = 24;
        O.Threshold = 1.5;
    });
    (void)Engine.GenerateFromFile("in.wav", "out.lip");
    DefaultFormatSettings() = Saved;
    // The threshold 1.5 appears as 1,500: three decimals with the separator in force during the
    // call. The file in.wav is not created, which does no harm because the options are refused
    // before it is opened; for the same reason the buffer line is absent.
    EXPECT_THAT(DebugLines, ElementsAre("LipGen Debug: Starting generation from file: in.wav",
                                        "LipGen Debug: Option validation failed (FPS: 24, Threshold: 1,500)"));
}

TEST_F(LipGeneratorTest, SuccessfulGenerationsLogTheFileLineThenTheBufferLine) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(0.5));
    const std::string Lip = Dir.File("voice.lip");
    SetOption([](TLipGenOptions& O) { O.DebugMode = true; });
    ASSERT_TRUE(Engine.GenerateFromFile(Wav, Lip).Success);
    ASSERT_TRUE(Engine.GenerateFromFileWithText(Wav, Lip, "Hello world").Success);
    // A file generation hands over to the buffer generation, so each run leaves two lines, the
    // file line first. Only the file line tells a text-guided run from a plain one; the buffer
    // line is the same for both.
    EXPECT_THAT(DebugLines, ElementsAre("LipGen Debug: Starting generation from file: " + Wav,
                                        "LipGen Debug: Starting generation from buffer to: " + Lip,
                                        "LipGen Debug: Starting text-guided generation from file: " + Wav,
                                        "LipGen Debug: Starting generation from buffer to: " + Lip));
}

// ---- Progress ----

class NoFramesGenerator : public TLipGenerator {
protected:
    // Replaces the analysis of the sound with an empty answer, which a real recording would hardly
    // give. The steps before and after it are the engine's own, so the test sees how they deal
    // with no frames.
    TLipFrameArray AnalyzeBuffer(const TAudioBuffer&) override { return {}; }
};

TEST_F(LipGeneratorTest, ProgressFollowsTheStepsAndStopsWhereAGenerationFails) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(0.5));
    const std::string Missing = Dir.File("missing.wav");
    const std::string Lip = Dir.File("voice.lip");

    ASSERT_TRUE(Engine.GenerateFromFile(Wav, Lip).Success);
    EXPECT_EQ(Progress, FullSequence);

    Progress.clear();
    // This setting holds for the rest of the test, which is why the unwritable case at the end
    // also expects no normalizing step.
    SetOption([](TLipGenOptions& O) { O.Normalize = false; });
    ASSERT_TRUE(Engine.GenerateFromFile(Wav, Lip).Success);
    EXPECT_THAT(Progress,
                ElementsAre(FullSequence[0], FullSequence[1], FullSequence[3], FullSequence[4], FullSequence[5]));

    Progress.clear();
    // The step is announced before it is tried: a missing file still produces the 10 percent of
    // loading, and nothing after it.
    const TLipGenResult R = Engine.GenerateFromFile(Missing, Lip);
    EXPECT_EQ(R.ErrorMessage, "File not found: " + Missing);
    EXPECT_THAT(Progress, ElementsAre(FullSequence[0]));

    Progress.clear();
    // The parent folder does not exist, so creating the output fails. Progress reaches 80 because
    // the saving step is announced first; the 100 percent call is missing, so a handler that sees
    // 100 knows the file was written.
    const TLipGenResult Unwritable = Engine.GenerateFromFile(Wav, Dir.File("no-such-folder/voice.lip"));
    EXPECT_FALSE(Unwritable.Success);
    EXPECT_THAT(Unwritable.ErrorMessage, StartsWith("Cannot create file \""));
    EXPECT_THAT(Progress, ElementsAre(FullSequence[0], FullSequence[1], FullSequence[3], FullSequence[4]));
}

TEST_F(LipGeneratorTest, AnAnalysisWithoutFramesFailsAfterTheAnalysisStep) {
    NoFramesGenerator NoFrames;
    // SetUp connected only the fixture's engine, so this generator needs its own handler to fill
    // Progress.
    NoFrames.SetOnProgress([this](int32_t P, const std::string& S) { Progress.push_back({P, S}); });
    const std::string Lip = Dir.File("voice.lip");
    const TLipGenResult R = NoFrames.GenerateFromFile(Dir.Write("voice.wav", test::SpeechWav(0.5)), Lip);
    EXPECT_FALSE(R.Success);
    EXPECT_EQ(R.ErrorMessage, "No lip frames could be generated. Check your transcription text and audio input.");
    // The run stops after index 3, the analysis at 60 percent. An empty frame list is refused
    // before the saving step, so no empty LIP file is left behind.
    EXPECT_THAT(Progress, ElementsAre(FullSequence[0], FullSequence[1], FullSequence[2], FullSequence[3]));
    EXPECT_FALSE(std::filesystem::exists(Lip));
}

// Frames that switch the mouth on every frame: one phoneme each.
class AlternatingFramesGenerator : public TLipGenerator {
public:
    explicit AlternatingFramesGenerator(size_t Count) : FCount(Count) {}

protected:
    // Even frames are slightly open and odd ones closed, so neighbouring frames differ and cannot
    // be merged into one phoneme. The step is tiny on purpose: 10001 frames of 0.00004 s span
    // 0.40004 s, which still fits into the test's recording of 0.5 s.
    TLipFrameArray AnalyzeBuffer(const TAudioBuffer&) override {
        TLipFrameArray Frames(FCount);
        for (size_t I = 0; I < FCount; ++I)
            Frames[I] = TLipFrame{I * 0.00004, I % 2 ? msClosed : msSmallOpen, 0.5, 0.00004};
        return Frames;
    }

private:
    size_t FCount;
};

TEST_F(LipGeneratorTest, RefusesToWriteMorePhonemesThanALipFileHolds) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(0.5));
    // The output exists beforehand with known bytes. After the refusal they must still be there,
    // so the phoneme count has to be checked before the file is opened for writing; otherwise a
    // refused run would destroy an earlier good file.
    const std::string Lip = Dir.Write("voice.lip", {1, 2, 3});
    AlternatingFramesGenerator Over(10001);
    const TLipGenResult R = Over.GenerateFromFile(Wav, Lip);
    EXPECT_FALSE(R.Success);
    EXPECT_EQ(R.ErrorMessage,
              "The LIP file would hold 10001 phonemes; it can hold at most 10000. Split the recording into shorter "
              "lines.");
    EXPECT_EQ(test::ReadBytes(Lip), (TBytes{1, 2, 3}));

    // Exactly 10000 phonemes are still accepted, one fewer than the refused 10001. The count is
    // read back from the written file, so it also shows that the three old bytes were replaced.
    AlternatingFramesGenerator AtLimit(10000);
    ASSERT_TRUE(AtLimit.GenerateFromFile(Wav, Lip).Success);
    TFalloutLipFileV2 Written;
    ASSERT_TRUE(Written.LoadFromFile(Lip));
    EXPECT_EQ(Written.PhonemeCount(), 10000);
}

// ---- Failures end in the result ----

TEST_F(LipGeneratorTest, EveryKindOfFailureEndsInTheResult) {
    // The message may hold {in} for the full input path and {stem} for that path without its
    // extension. Both are known only after the file has been written into the temporary folder, so
    // they are filled in inside the loop.
    struct TCase {
        const char* Name;
        test::TWavFields Wav;
        std::string Message;
    };
    test::TWavFields TooLowRate;  // no recording has 40 Hz
    TooLowRate.SampleRate = 40;
    TooLowRate.Data = test::Pcm16(test::SpeechLike(40, 1.0));
    test::TWavFields HugeRate;
    HugeRate.SampleRate = 0x80000000u;
    HugeRate.Bits = 8;
    // The value 128 is silence in 8-bit WAV data, whose samples are unsigned. The samples are
    // harmless, so the refusal rests on the sample rate alone.
    HugeRate.Data = TBytes(100, 128);
    test::TWavFields TwelveBits;
    TwelveBits.Bits = 12;
    TwelveBits.Data = TBytes(400, 0);
    // Left with its default fields and no sample data, so the format is acceptable and the failure
    // comes from the missing audio. That message carries no conversion hint.
    test::TWavFields Empty;
    const std::string Hint =
        " Convert it first, for example: ffmpeg -i \"{in}\" -ac 1 -ar 22050 -c:a pcm_s16le "
        "\"{stem}-pcm.wav\"";
    const TCase Cases[] = {
        {"low.wav", TooLowRate,
         "Invalid or unsupported WAV format: {in} gives a sample rate of 40 Hz; recordings of 8000 to 192000 Hz are "
         "read." +
             Hint},
        {"huge.wav", HugeRate,
         "Invalid or unsupported WAV format: {in} gives a sample rate of 2147483648 Hz; recordings of 8000 to 192000 "
         "Hz are read." +
             Hint},
        {"twelve.wav", TwelveBits,
         "Unsupported WAV format: 1 channels, 12 bits/sample (PCM) in {in}; the samples read are PCM of 8, 16, 24 or "
         "32 bits or float of 32 or 64 bits, with 1 to 256 channels." +
             Hint},
        {"empty.wav", Empty, "{in}: no audio data"},
    };
    for (const TCase& C : Cases) {
        const std::string In = Dir.Write(C.Name, test::WavBytes(C.Wav));
        std::string Message = C.Message;
        // Replaces one placeholder after the other until none is left. Cutting four characters
        // removes ".wav", so a path ending in low.wav gives a stem ending in low, and the hint
        // then names low-pcm.wav. The loop relies on the inserted path not containing the
        // placeholder itself.
        for (const auto& [Key, Value] :
             {std::pair<std::string, std::string>{"{in}", In}, {"{stem}", In.substr(0, In.size() - 4)}})
            for (size_t At; (At = Message.find(Key)) != std::string::npos;) Message.replace(At, Key.size(), Value);
        const TLipGenResult R = Engine.GenerateFromFile(In, Dir.File("o.lip"));
        EXPECT_FALSE(R.Success) << C.Name;
        EXPECT_EQ(R.ErrorMessage, Message) << C.Name;
        // A failed result keeps its figures at zero, so a caller cannot take them for those of a
        // finished file.
        EXPECT_EQ(R.FrameCount, 0) << C.Name;
        EXPECT_EQ(R.Duration, 0) << C.Name;
        EXPECT_EQ(R.ProcessingTime, 0) << C.Name;
    }
}

TEST_F(LipGeneratorTest, AFailingProgressHandlerEndsInTheResultWhereverItFails) {
    const std::string Wav = Dir.Write("v.wav", test::SpeechWav(0.5));
    // The chosen points lie before loading, in the middle of the work and after saving. An
    // exception from the handler has to be caught at each of them and turned into a failed result
    // with the handler's own message.
    for (const int32_t FailAt : {10, 40, 60, 80, 100}) {
        Engine.SetOnProgress([FailAt](int32_t P, const std::string&) {
            if (P == FailAt) throw Exception("handler gave up");
        });
        const TLipGenResult R = Engine.GenerateFromFile(Wav, Dir.File("v.lip"));
        EXPECT_FALSE(R.Success) << FailAt;
        EXPECT_EQ(R.ErrorMessage, "handler gave up") << FailAt;
        EXPECT_EQ(R.InputFile, Wav) << FailAt;
        // Even after the file was written (at 100), a failed result carries no figures.
        EXPECT_EQ(R.FrameCount, 0) << FailAt;
        EXPECT_EQ(R.Duration, 0) << FailAt;
        EXPECT_EQ(R.ProcessingTime, 0) << FailAt;
        EXPECT_THAT(R.Warnings, IsEmpty()) << FailAt;
    }
}

TEST_F(LipGeneratorTest, GenerateLipFramesLetsFailuresThrough) {
    TAudioBuffer Buffer;
    Buffer.SetSampleRate(0);
    // The two entry points treat the same failure differently. GenerateLipFrames lets the
    // exception reach its caller, while GenerateFromBuffer catches it and puts the same text into
    // the result. A sample rate of 0 is a simple way to make the analysis fail.
    EXPECT_THAT([&] { (void)Engine.GenerateLipFrames(Buffer); }, test::ThrowsExactly<ERangeError>("Range check error"));
    const TLipGenResult R = Engine.GenerateFromBuffer(Buffer, Dir.File("b.lip"));
    EXPECT_EQ(R.ErrorMessage, "Range check error");
}

// ---- Result fields ----

TEST_F(LipGeneratorTest, SuccessfulFileGenerationFillsTheResult) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    const std::string Lip = Dir.File("voice.lip");
    const TLipGenResult R = Engine.GenerateFromFile(Wav, Lip);
    ASSERT_TRUE(R.Success) << R.ErrorMessage;
    EXPECT_EQ(R.ErrorMessage, "");
    EXPECT_EQ(R.InputFile, Wav);
    EXPECT_EQ(R.OutputFile, Lip);
    // 1.0 s at the default 12 frames per second gives 12 frames.
    EXPECT_EQ(R.FrameCount, 12);
    EXPECT_EQ(R.Duration, 1.0);
    EXPECT_GE(R.ProcessingTime, 0.0);
    EXPECT_THAT(R.Warnings, IsEmpty());
    TFalloutLipFileV2 Written;
    ASSERT_TRUE(Written.LoadFromFile(Lip));
    // Generated files are big-endian, the byte order the game check asks for, so the check has
    // nothing to report.
    EXPECT_EQ(Written.ByteOrder(), boBigEndian);
    EXPECT_THAT(Written.GameCheck(), IsEmpty());
}

TEST_F(LipGeneratorTest, GenerationFromABufferAloneCountsFromItsOwnStart) {
    const auto Buffer = LoadNormalized(Dir.Write("voice.wav", test::SpeechWav(1.0)));
    const TLipGenResult R = Engine.GenerateFromBuffer(*Buffer, Dir.File("voice.lip"));
    ASSERT_TRUE(R.Success) << R.ErrorMessage;
    // No file was read, so the result has no input path to name; the output path alone was given.
    EXPECT_EQ(R.InputFile, "");
    EXPECT_EQ(R.FrameCount, 12);
    // A fresh engine has no earlier start: counting from it would give some 125 years.
    EXPECT_GE(R.ProcessingTime, 0.0);
    EXPECT_LT(R.ProcessingTime, 3600.0);
}

// ---- Text-guided generation ----

// The LIP bytes for frames as the engine converts and writes them.
TBytes ExpectedLip(const TLipFrameArray& Frames, const std::string& Name, double Duration, const TTempDir& Dir) {
    TFalloutLipFileV2 Lip;
    Lip.FromLipFrames(Frames, Name, Duration);
    const std::string Path = Dir.File("expected.bin");
    Lip.SaveToFile(Path);
    return test::ReadBytes(Path);
}

TEST_F(LipGeneratorTest, TextDecidesTheMouthStatesAndIsClearedAfterwards) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    const std::string Lip = Dir.File("voice.lip");
    const auto Buffer = LoadNormalized(Wav);

    // Blanks, tabs and line breaks around the text must not matter: the expected frames are made
    // from the bare "Sss ssss!" at 12 frames per second, the engine's default rate.
    ASSERT_TRUE(Engine.GenerateFromFileWithText(Wav, Lip, "  \t Sss ssss!\r\n").Success);
    const TLipFrameArray TextFrames = GenerateTextGuidedFrames("Sss ssss!", *Buffer, 12);
    EXPECT_EQ(test::ReadBytes(Lip), ExpectedLip(TextFrames, "VOICE", Buffer->Duration(), Dir));
    EXPECT_EQ(Engine.Options().DialogText, "");

    // Text of blanks alone counts as no text, so the generation falls back to the frames found in
    // the sound.
    ASSERT_TRUE(Engine.GenerateFromFileWithText(Wav, Lip, " \r\n\t ").Success);
    const TLipFrameArray AudioFrames = Engine.GenerateLipFrames(*Buffer);
    EXPECT_EQ(test::ReadBytes(Lip), ExpectedLip(AudioFrames, "VOICE", Buffer->Duration(), Dir));
    // Guards the comparisons above. If text and sound led to the same bytes, both would pass even
    // when the engine took the wrong path.
    EXPECT_NE(ExpectedLip(TextFrames, "VOICE", 1.0, Dir), ExpectedLip(AudioFrames, "VOICE", 1.0, Dir));
}

TEST_F(LipGeneratorTest, StoredDialogTextMakesEveryGenerationTextGuidedAndSurvivesAnEarlyFailure) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    const std::string Lip = Dir.File("voice.lip");
    const auto Buffer = LoadNormalized(Wav);
    // Text stored in the options applies to the plain file generation too, although that call
    // takes no text of its own.
    SetOption([](TLipGenOptions& O) { O.DialogText = "zzz"; });

    ASSERT_TRUE(Engine.GenerateFromFile(Wav, Lip).Success);
    EXPECT_EQ(test::ReadBytes(Lip),
              ExpectedLip(GenerateTextGuidedFrames("zzz", *Buffer, 12), "VOICE", Buffer->Duration(), Dir));
    // The analyzer's frames, whatever the option holds.
    EXPECT_EQ(Engine.GenerateLipFrames(*Buffer).size(), 12u);
    EXPECT_NE(ExpectedLip(Engine.GenerateLipFrames(*Buffer), "VOICE", 1.0, Dir),
              ExpectedLip(GenerateTextGuidedFrames("zzz", *Buffer, 12), "VOICE", 1.0, Dir));

    (void)Engine.GenerateFromFileWithText(Dir.File("missing.wav"), Lip, "other");
    EXPECT_EQ(Engine.Options().DialogText, "zzz");
}

// A call's text is the call's: the engine's options never hold it, not even
// while the generation runs, and a generation after it knows nothing of it.
TEST_F(LipGeneratorTest, ACallsTextNeverBecomesTheEnginesOption) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    const std::string Lip = Dir.File("voice.lip");
    const auto Buffer = LoadNormalized(Wav);
    std::vector<std::string> Seen;
    // The handler runs in the middle of the generation and looks at the options at each step. This
    // catches a text that is put into the options for a while and removed at the end, which a look
    // after the call would miss.
    Engine.SetOnProgress([&](int32_t, const std::string&) { Seen.push_back(Engine.Options().DialogText); });

    ASSERT_TRUE(Engine.GenerateFromFileWithText(Wav, Lip, "Sss ssss!").Success);
    // Needed because Each holds for an empty list as well: without any progress call the next
    // check would prove nothing.
    ASSERT_FALSE(Seen.empty());
    EXPECT_THAT(Seen, ::testing::Each(std::string()));
    // Runs without text right after a run with text, on the same engine and output. The bytes must
    // be those of the sound alone, so nothing of the earlier text may have stayed behind.
    ASSERT_TRUE(Engine.GenerateFromFile(Wav, Lip).Success);
    EXPECT_EQ(test::ReadBytes(Lip), ExpectedLip(Engine.GenerateLipFrames(*Buffer), "VOICE", Buffer->Duration(), Dir));
}

// ---- The aligned mode ----

TEST_F(LipGeneratorTest, AlignedModeWritesTheTimedPhonemesStraightIntoTheFile) {
    EXPECT_EQ(TLipGenerator().Options().Mode, gmStandard);
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.5));
    const std::string Lip = Dir.File("voice.lip");
    const auto Buffer = LoadNormalized(Wav);
    SetOption([](TLipGenOptions& O) { O.Mode = gmAligned; });

    const TLipGenResult R = Engine.GenerateFromFileWithText(Wav, Lip, " Many more maps. ");
    ASSERT_TRUE(R.Success) << R.ErrorMessage;
    EXPECT_EQ(Progress, FullSequence);
    EXPECT_EQ(Engine.Options().DialogText, "");
    EXPECT_THAT(R.Warnings, IsEmpty());

    // The expected file is built in a separate object, straight from the segments, with no frames
    // in between. The text passed here is already trimmed, while the engine got it with a blank at
    // both ends.
    TFalloutLipFileV2 Expected;
    Expected.FromPhonemeSegments(GenerateAlignedSegments(*Buffer, "Many more maps."), "VOICE", Buffer->Duration());
    TMemoryStream Bytes;
    Expected.SaveToStream(Bytes);
    EXPECT_EQ(test::ReadBytes(Lip), Bytes.Bytes());
    // In this mode there are no frames, so the field carries the number of phonemes written.
    EXPECT_EQ(R.FrameCount, Expected.PhonemeCount());
    EXPECT_EQ(R.Duration, Buffer->Duration());

    // Lips pressed for the m's: the text reached the file.
    TFalloutLipFileV2 Written;
    ASSERT_TRUE(Written.LoadFromFile(Lip));
    int32_t Pressed = 0;
    // The comparison yields 0 or 1, so the sum counts the phonemes with code 32. The text has
    // three m's, in Many, more and maps; two are enough, which leaves room for one being lost or
    // merged.
    for (int32_t I = 0; I < Written.PhonemeCount(); ++I) Pressed += Written.GetPhoneme(I).Code == 32;
    EXPECT_GE(Pressed, 2);
}

TEST_F(LipGeneratorTest, AlignedModeWithoutTextFollowsTheVoice) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    const std::string Lip = Dir.File("voice.lip");
    const auto Buffer = LoadNormalized(Wav);
    SetOption([](TLipGenOptions& O) { O.Mode = gmAligned; });
    ASSERT_TRUE(Engine.GenerateFromFile(Wav, Lip).Success);
    TFalloutLipFileV2 Expected;
    // An empty text is passed on to the aligner, which then works from the sound. Aligned mode
    // does not fall back to the frames of the standard mode.
    Expected.FromPhonemeSegments(GenerateAlignedSegments(*Buffer, ""), "VOICE", Buffer->Duration());
    TMemoryStream Bytes;
    Expected.SaveToStream(Bytes);
    EXPECT_EQ(test::ReadBytes(Lip), Bytes.Bytes());
}

// ---- Which generation runs ----

TEST(ChooseGenerationTest, AlignedAlwaysAlignsStandardFollowsTheText) {
    const struct {
        TLipGenMode Mode;
        const char* Text;
        bool HasText;
        TGenerationKind Kind;
    } Cases[] = {
        {gmStandard, "", false, gkSound},           {gmStandard, " \r\n\t ", false, gkSound},
        {gmStandard, "\x01Hi", true, gkTextGuided}, {gmStandard, " Hello there ", true, gkTextGuided},
        {gmAligned, "", false, gkAligned},          {gmAligned, " \r\n ", false, gkAligned},
        {gmAligned, "Hello", true, gkAligned},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << int(C.Mode) << " \"" << C.Text << '"');
        EXPECT_EQ(ChooseGeneration(C.Mode, C.Text), C.Kind);
        EXPECT_EQ(HasDialogText(C.Text), C.HasText);
    }
}

// Generate takes the text as the user gave it and runs the generation ChooseGeneration names.
TEST_F(LipGeneratorTest, GenerateRunsTheChosenGeneration) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));
    const std::string Lip = Dir.File("voice.lip");
    const auto Buffer = LoadNormalized(Wav);
    std::vector<std::string> Lines;
    // A sink of its own takes the place of the fixture's, so DebugLines stays empty here. It
    // refers to the local list, and so it is taken out again before the function ends.
    const TDebugSink Previous = SetDebugSink([&](const std::string& Line) { Lines.push_back(Line); });
    SetOption([](TLipGenOptions& O) { O.DebugMode = true; });

    ASSERT_TRUE(Engine.Generate(Wav, Lip, " \r\n ").Success);
    // GenerateLipFrames is called directly while debug mode is on, yet the count checked at the
    // end stays at 4. Only the two generations write lines, two each.
    EXPECT_EQ(test::ReadBytes(Lip), ExpectedLip(Engine.GenerateLipFrames(*Buffer), "VOICE", Buffer->Duration(), Dir));
    ASSERT_TRUE(Engine.Generate(Wav, Lip, " Sss ssss! ").Success);
    EXPECT_EQ(test::ReadBytes(Lip),
              ExpectedLip(GenerateTextGuidedFrames("Sss ssss!", *Buffer, 12), "VOICE", Buffer->Duration(), Dir));
    // Compares only the number of frames: StandardFrames with default settings and a text has to
    // give as many as the text-guided function at 12 frames per second.
    EXPECT_EQ(StandardFrames(*Buffer, "Sss ssss!", TGenerationSettings{}).size(),
              GenerateTextGuidedFrames("Sss ssss!", *Buffer, 12).size());
    SetDebugSink(Previous);
    ASSERT_EQ(Lines.size(), 4u);
    EXPECT_EQ(Lines[0], "LipGen Debug: Starting generation from file: " + Wav);
    EXPECT_EQ(Lines[2], "LipGen Debug: Starting text-guided generation from file: " + Wav);
}

// ---- The voice file name and the recording's length ----

TEST_F(LipGeneratorTest, WritesTheUpperCasedNameAndEndsAtTheRecordingsLength) {
    // 27563 samples: the end lies between two frames of 1/12 s.
    test::TWavFields Fields;
    // Fifteen frames end at 1.25 s, or 27562.5 samples at 22050 Hz, so one more sample-half is
    // needed to reach the recording's end. An end time taken from the frames would be slightly
    // short and fail the checks below.
    Fields.Data = test::Pcm16(test::SpeechLike(22050, 27563.0 / 22050));
    const std::string Wav = Dir.Write("in.wav", test::WavBytes(Fields));
    const std::string Lip = Dir.File("hak101.lip");
    const TLipGenResult R = Engine.GenerateFromFile(Wav, Lip);
    ASSERT_TRUE(R.Success) << R.ErrorMessage;

    TFalloutLipFileV2 Written;
    ASSERT_TRUE(Written.LoadFromFile(Lip));
    EXPECT_EQ(CharArrayToString(Written.Header().ACMFileName), "HAK101");
    // Marker offsets run at 44100 per second, twice the sample rate of 22050 Hz. 27563 samples
    // therefore end at 55126, and 55126 / 44100 gives the expected duration of about 1.25002 s.
    // The last marker and the length in the header must agree.
    const uint32_t Last = Written.GetMarker(Written.MarkerCount() - 1).SampleOffset;
    EXPECT_EQ(Last, 2u * 27563u);
    EXPECT_EQ(Written.Header().ACMFileLength, Last);
    EXPECT_EQ(R.Duration, 2.0 * 27563 / 44100);
    EXPECT_EQ(R.FrameCount, 15);  // 12 fps × 1.25002 s, rounded
}

// The folder and the last extension go first, so a.b.lip keeps its inner dot and .lip leaves an
// empty name. Other letters are written in Latin ones before the cut to eight: щука_1 becomes
// SHCHUKA_1 and then SHCHUKA_. The name with 声 is split into two literals because the letter a
// after \xB0 would otherwise be read as part of the hex escape.
TEST(AcmNameForOutputTest, TakesTheNamePartUpperCasedAndCutToEightCharacters) {
    struct TCase {
        const char* Output;
        const char* Name;
    } const Cases[] = {
        {"/speech/gate3.lip", "GATE3"},
        {"Hak101.LIP", "HAK101"},
        {"dir/voice_line_two.lip", "VOICE_LI"},
        {"a.b.lip", "A.B"},
        {"noext", "NOEXT"},
        {"/x/.lip", ""},
        {"\xC3\xA4r\xC3\xA4gon.lip", "ARAGON"},
        {"123456789\xC3\xA4.lip", "12345678"},
        {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.lip", "PRIVET"},  // привет
        {"\xD1\x89\xD1\x83\xD0\xBA\xD0\xB0_1.lip", "SHCHUKA_"},              // щука_1
        {"\xC5\xBEluva.lip", "ZLUVA"},                                       // žluva
        {"\xE5\xA3\xB0"
         "a.lip",
         "_A"},                   // 声a: no Latin letters
        {"caf\xE9.lip", "CAFE"},  // Windows-1252 bytes, as an ANSI file name arrives
    };
    for (const TCase& C : Cases) EXPECT_EQ(AcmNameForOutput(C.Output), C.Name) << C.Output;
}

// Problems with a name or a rate are warnings, and the file is still written. The expected order
// matters, as ElementsAreArray compares by position: foreign letters first, then length, then odd
// characters. The Russian name triggers all three; written in Latin letters it is GOLOS SHCHUKI,
// and the first eight characters, blank included, are GOLOS SH.
TEST_F(LipGeneratorTest, WarnsAboutNamesRatesAndWhatTheGameCheckFinds) {
    struct TCase {
        const char* Output;
        int32_t Rate;
        std::vector<std::string> Warnings;
    } const Cases[] = {
        {"gate3.lip", 22050, {}},
        {"a_b-C9.lip", 22050, {}},
        {"voice_line_two.lip",
         22050,
         {"The file name \"voice_line_two\" is longer than 8 characters; the game looks speech files up by "
          "8-character names, so this file asks for VOICE_LI.ACM."}},
        {"my line.lip",
         22050,
         {"The file name \"my line\" holds characters other than letters, digits, _ and -; the game may not find "
          "MY LINE.ACM."}},
        {"gate3.lip",
         11025,
         {"The recording's sample rate is 11025 Hz; the game plays speech at 22050 Hz, so make the ACM file from a "
          "22050 Hz recording."}},
        {".lip", 22050, {"The ACM file name is empty; the game would play no voice."}},
        {"\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81 \xD1\x89\xD1\x83\xD0\xBA\xD0\xB8.lip",  // голос щуки
         22050,
         {"The file name \"\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81 \xD1\x89\xD1\x83\xD0\xBA\xD0\xB8\" holds "
          "characters the game cannot look up; they are written in Latin letters, so this file asks for GOLOS SH.ACM.",
          "The file name \"\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81 \xD1\x89\xD1\x83\xD0\xBA\xD0\xB8\" is longer "
          "than 8 characters; the game looks speech files up by 8-character names, so this file asks for GOLOS SH.ACM.",
          "The file name \"\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81 \xD1\x89\xD1\x83\xD0\xBA\xD0\xB8\" holds "
          "characters other than letters, digits, _ and -; the game may not find GOLOS SH.ACM."}},
    };
    for (const TCase& C : Cases) {
        // Rewritten for each case, because the sample rate is one of the things that vary.
        const std::string Wav = Dir.Write("in.wav", test::SpeechWav(1.0, C.Rate));
        const TLipGenResult R = Engine.GenerateFromFile(Wav, Dir.File(C.Output));
        ASSERT_TRUE(R.Success) << R.ErrorMessage;
        EXPECT_THAT(R.Warnings, ElementsAreArray(C.Warnings)) << C.Output;
    }
}

// ---- Batch ----

TEST_F(LipGeneratorTest, BatchReportsItsShareBeforeEachItemAndGoesOnAfterFailures) {
    struct TCase {
        int32_t Count;
        std::vector<int32_t> Values;
    } const Cases[] = {{8, {0, 12, 25, 38, 50, 62, 75, 88, 100}}, {3, {0, 33, 67, 100}}, {0, {100}}};
    const std::string Good = Dir.Write("good.wav", test::SpeechWav(0.5));
    for (const TCase& C : Cases) {
        std::vector<std::string> In, Out;
        for (int32_t I = 0; I < C.Count; ++I) {
            // Only the second item has an existing file. Failures thus come before and after the
            // success, which shows that the batch goes on and that results keep the order of the
            // inputs.
            In.push_back(I == 1 ? Good : Dir.File("missing" + std::to_string(I) + ".wav"));
            Out.push_back(Dir.File("out" + std::to_string(I) + ".lip"));
        }
        Progress.clear();
        const std::vector<TLipGenResult> Results = Engine.BatchProcess(In, Out);
        // The single generations report their own percentages through the same handler. Only
        // statuses starting with "Batch" belong to the batch itself, so the rest is filtered out
        // before comparing.
        std::vector<int32_t> Values;
        for (const TProgressCall& P : Progress)
            if (P.Status.starts_with("Batch")) Values.push_back(P.Progress);
        EXPECT_EQ(Values, C.Values) << C.Count;
        EXPECT_EQ(Progress.back(), (TProgressCall{100, "Batch complete."}));
        ASSERT_EQ(Results.size(), static_cast<size_t>(C.Count));
        for (int32_t I = 0; I < C.Count; ++I) {
            EXPECT_EQ(Results[I].InputFile, In[I]);
            EXPECT_EQ(Results[I].Success, I == 1) << Results[I].ErrorMessage;
        }
    }
    Progress.clear();
    (void)Engine.BatchProcess({Good}, {Dir.File("x.lip")});
    // The status shows the file name without its folder, although the full path was passed in.
    EXPECT_EQ(Progress.front(), (TProgressCall{0, "Batch processing: good.wav"}));
}

// Lists of unequal length are a mistake of the caller and end in an exception, not in failed
// results. No progress call may come before it, so the lengths are checked before the first item
// starts.
TEST_F(LipGeneratorTest, BatchRefusesListsOfDifferentLength) {
    EXPECT_THAT(
        [&] {
            (void)Engine.BatchProcess({"a.wav", "b.wav"}, {"a.lip"});
        },
        test::ThrowsExactly<Exception>("Input and Output lists must have same count"));
    EXPECT_THAT(Progress, IsEmpty());
}

// ---- Format detection and the file services ----

TEST_F(LipGeneratorTest, DetectsTheFormatByTheFirstFourBytes) {
    struct TCase {
        const char* Name;
        TBytes Bytes;
        int32_t Format;
    } const Cases[] = {
        {"empty", {}, 0},
        {"three", {2, 0, 0}, 0},
        {"v2-little", {2, 0, 0, 0}, 2},
        {"v2-big", {0, 0, 0, 2, 0xFF}, 2},
        {"v1", {'L', 'I', 'P', 0}, 1},
        {"lip-space", {'L', 'I', 'P', ' '}, 0},
        {"other", {0, 0, 2, 0}, 0},
        {"near-two", {2, 0, 0, 1}, 0},
    };
    for (const TCase& C : Cases) EXPECT_EQ(Engine.DetectLipFormat(Dir.Write(C.Name, C.Bytes)), C.Format) << C.Name;
    EXPECT_EQ(Engine.DetectLipFormat(Dir.File("missing")), 0);
    EXPECT_EQ(Engine.DetectLipFormat(Dir.Path().string()), 0);
}

TEST_F(LipGeneratorTest, ExportsDispatchToTheMatchingFormat) {
    const std::string V2 = Dir.Write("v2.lip", test::LipV2Bytes(test::VoiceLip()));
    const std::string V1 =
        Dir.Write("v1.lip", test::LipV1Bytes({.Duration = 166, .Frames = {{0, 1, 200}, {83, 3, 255}}}));
    const std::string Unknown = Dir.Write("x.lip", {1, 2, 3, 4, 5});

    // The references are loaded and exported by the format classes themselves. Equal text shows
    // that the engine picked the right class and added nothing of its own.
    TFalloutLipFileV2 RefV2;
    ASSERT_TRUE(RefV2.LoadFromFile(V2));
    TFalloutLipFile RefV1;
    ASSERT_TRUE(RefV1.LoadFromFile(V1));
    EXPECT_EQ(Engine.ExportDebugInfo(V2), RefV2.ExportDebugInfo());
    EXPECT_EQ(Engine.ExportToJSON(V2), RefV2.ExportToJSON());
    EXPECT_EQ(Engine.ExportHexDump(ReadLipFile(V2)), RefV2.ExportHexDump());
    EXPECT_EQ(Engine.ExportDebugInfo(V1), RefV1.ExportDebugInfo());
    EXPECT_EQ(Engine.ExportToJSON(V1), RefV1.ExportToJSON());
    // Hex dumps exist for one of the two formats. The other known format gets a message of its
    // own, different from the one for a file of unknown format.
    EXPECT_EQ(Engine.ExportHexDump(ReadLipFile(V1)), "Error: A hex dump is made of LIP V2 files only.");
    EXPECT_EQ(Engine.ExportDebugInfo(Unknown), "Error: Unknown LIP format.");
    EXPECT_EQ(Engine.ExportToJSON(Unknown), "{\"error\": \"Unknown LIP format\"}");
    EXPECT_EQ(Engine.ExportHexDump(ReadLipFile(Unknown)), "Error: Unknown LIP format.");
    // A missing file is detected as an unknown format, so this export answers with an error text
    // and does not throw.
    EXPECT_EQ(Engine.ExportDebugInfo(Dir.File("missing.lip")), "Error: Unknown LIP format.");
}

TEST_F(LipGeneratorTest, ExportsLetLoadFailuresThrough) {
    TBytes Cut = test::LipV2Bytes(test::VoiceLip());
    // Cutting the end leaves the first four bytes intact, so the file is still recognized as LIP
    // V2 and the failure comes from loading it. Such a failure passes through as an exception,
    // unlike an unknown format, which is answered with text.
    Cut.resize(Cut.size() - 3);
    const std::string Damaged = Dir.Write("cut.lip", Cut);
    EXPECT_THAT([&] { (void)Engine.ExportToJSON(Damaged); },
                ::testing::ThrowsMessage<ELipReadError>(
                    ::testing::StartsWith("Cannot read marker data: " + Damaged + " ends after ")));
}

TEST_F(LipGeneratorTest, ComparesFormatsThenContents) {
    std::filesystem::create_directories(Dir.Path() / "one");
    std::filesystem::create_directories(Dir.Path() / "two");
    const std::string A = Dir.Write("one/a.lip", test::LipV2Bytes(test::VoiceLip()));
    const std::string SameA = Dir.Write("two/a.lip", test::LipV2Bytes(test::VoiceLip()));
    test::TLipV2Fields Changed = test::VoiceLip();
    // Array indexes start at 0 but the messages count from 1, so index 2 is reported as phoneme 3.
    // The new offset is 19845 / 44100 = 0.45 s against 0.40 s before, which gives the 0.050 s in
    // the expected lines.
    Changed.Phonemes[2] = 1;            // phoneme 3: code 8 becomes 1
    Changed.Markers[4].Offset = 19845;  // phoneme 5 starts 0.05 s later
    const std::string B = Dir.Write("two/b.lip", test::LipV2Bytes(Changed));
    test::TLipV2Fields Longer = test::VoiceLip();
    Longer.Phonemes.push_back(19);
    // Added together with the phoneme, because a file has one marker more than phonemes: 5 and 6
    // before, 6 and 7 now. The offset 26460 stands for 0.6 s.
    Longer.Markers.push_back({1, 26460});
    const std::string L = Dir.Write("two/longer.lip", test::LipV2Bytes(Longer));
    test::TLipV2Fields Renamed = test::VoiceLip();
    // Changes a header field and leaves phonemes and markers alone, for the case where the
    // contents differ but the spoken part does not.
    Renamed.Name = "OTHER";
    const std::string R = Dir.Write("two/renamed.lip", test::LipV2Bytes(Renamed));
    const std::string V1 = Dir.Write("c.lip", test::LipV1Bytes({}));
    struct TCase {
        std::string First, Second;
        std::vector<std::string> Lines;
    } const Cases[] = {
        // One name in two folders: the folders tell them apart.
        {A,
         SameA,
         {"Comparing " + A + " (V2) and " + SameA + " (V2)", "File formats match.", "The files are identical."}},
        {A,
         B,
         {"Comparing a.lip (V2) and b.lip (V2)", "File formats match.", "Contents differ: 5 phonemes against 5.",
          "First difference: phoneme 3 at 0.200 s, code 8 against 1.",
          "Largest timing difference: 0.050 s (phoneme 5)."}},
        {A,
         L,
         {"Comparing a.lip (V2) and longer.lip (V2)", "File formats match.", "Contents differ: 5 phonemes against 6.",
          "First difference: phoneme 6, which only one file has."}},
        {A,
         R,
         {"Comparing a.lip (V2) and renamed.lip (V2)", "File formats match.", "Contents differ: 5 phonemes against 5.",
          "The phonemes and their times are the same; the files differ in their other fields."}},
        {V1,
         A,
         {"Comparing c.lip (V1) and a.lip (V2)", "Warning: File formats differ.",
          "Contents differ: 0 frames against 5.", "First difference: frame 1, which only one file has."}},
    };
    for (const TCase& C : Cases) {
        std::string Expected;
        // Each line of the report ends with a carriage return and a line feed, the last one too.
        for (const std::string& Line : C.Lines) Expected += Line + "\r\n";
        EXPECT_EQ(Engine.CompareFiles(C.First, C.Second), Expected) << C.Second;
    }
}

// A file that cannot be read is no format to compare: the error names it and why.
TEST_F(LipGeneratorTest, CompareFailsOnAFileItCannotRead) {
    const std::string Good = Dir.Write("good.lip", test::LipV2Bytes(test::VoiceLip()));
    TBytes Cut = test::LipV2Bytes(test::VoiceLip());
    // Fifty of the 97 bytes the header calls for. The header stays readable, so the message can
    // say how many phonemes and markers were expected.
    Cut.resize(50);
    const std::string Truncated = Dir.Write("cut.lip", Cut);
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(0.1));
    std::filesystem::create_directories(Dir.Path() / "folder");
    const std::string Folder = Dir.File("folder"), Missing = Dir.File("none.lip");
    const std::string NotLip =
        " is not a LIP file: it begins with 52 49 46 46 (\"RIFF\"), as a WAV recording does; LIP "
        "V2 files begin with 00 00 00 02 or 02 00 00 00, LIP V1 files with \"LIP\"";
    const std::string CutMessage = "Cannot read marker data: " + Truncated +
                                   " ends after 50 bytes; its header calls for 5 phonemes and 6 markers, 97 bytes";
    struct TCase {
        std::string A, B, Error;
    } const Cases[] = {
        {Missing, Dir.File("none2.lip"), "File not found: " + Missing},
        {Good, Missing, "File not found: " + Missing},
        {Folder, Folder, Folder + " is a folder, not a file"},
        {Good, Truncated, CutMessage},
        {Truncated, Good, CutMessage},
        {Wav, Wav, Wav + NotLip},
    };
    for (const TCase& C : Cases) {
        try {
            (void)Engine.CompareFiles(C.A, C.B);
            // Reached only if the comparison returned without an exception; otherwise the case
            // would pass unnoticed.
            ADD_FAILURE() << C.Error;
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), C.Error);
        }
    }
}

// The reason depends on the length first: an empty file and one under four bytes get short answers
// without the list of valid beginnings. From four bytes on the beginning is shown in hex, with the
// letters behind it if it is readable text, so hello gives "hell". RIFF alone does not make a WAV
// recording, as the AVI case shows.
TEST_F(LipGeneratorTest, NotLipFileReasonTellsWhatTheFileBeginsWith) {
    const std::string Tail = "; LIP V2 files begin with 00 00 00 02 or 02 00 00 00, LIP V1 files with \"LIP\"";
    struct TCase {
        const char* Name;
        TBytes Bytes;
        std::string Why;  // after "<file> is not a LIP file: "; empty: a LIP file
    } const Cases[] = {
        {"v2.lip", test::LipV2Bytes(test::VoiceLip()), ""},
        {"v1.lip", test::LipV1Bytes({}), ""},
        {"empty.lip", {}, "it is empty"},
        {"short.lip", {0, 0, 0}, "it holds only 3 bytes"},
        {"voice.wav", test::SpeechWav(0.1), "it begins with 52 49 46 46 (\"RIFF\"), as a WAV recording does" + Tail},
        {"voice.acm",
         {0x97, 0x28, 0x03, 0x01, 0, 0, 0, 0},
         "it begins with 97 28 03 01, as an ACM recording does" + Tail},
        {"riff.lip",
         {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '},
         "it begins with 52 49 46 46 (\"RIFF\")" + Tail},
        {"text.lip", {'h', 'e', 'l', 'l', 'o'}, "it begins with 68 65 6C 6C (\"hell\")" + Tail},
    };
    for (const TCase& C : Cases) {
        const std::string File = Dir.Write(C.Name, C.Bytes);
        EXPECT_EQ(Engine.NotLipFileReason(ReadLipFile(File)),
                  C.Why.empty() ? "" : File + " is not a LIP file: " + C.Why);
    }
}

// ---- The dialogue text's length ----

// However long the recording, a text of more sounds than a LIP file holds
// phonemes is refused before the work on it.
TEST_F(LipGeneratorTest, TextOfMoreSoundsThanALipFileHoldsIsRefused) {
    test::TWavFields Fields;
    // The samples are silent, 22050 a second with two bytes each. The length matters because it
    // lifts the limit that depends on the recording to 60 x 200 + 200 = 12200, above the fixed
    // limit of 10000 sounds, so that the fixed one is what refuses the text.
    Fields.Data = TBytes(size_t{200} * 22050 * 2, 0);  // 200 seconds: up to 12200 characters
    const std::string Wav = Dir.Write("long.wav", test::WavBytes(Fields));
    SetOption([](TLipGenOptions& O) { O.Mode = gmAligned; });
    // Spoken digit by digit, 2001 sevens of five sounds each make 10005 sounds. The 2001
    // characters themselves are well within the limit for characters.
    const TLipGenResult R = Engine.GenerateFromFileWithText(Wav, Dir.File("long.lip"), std::string(2001, '7'));
    EXPECT_EQ(R.ErrorMessage,
              "The dialogue text read aloud (numbers as words) has 10005 speech sounds; a LIP file holds at most 10000 "
              "phonemes. Split the recording into shorter lines.");
}

// Limits no spoken line reaches: 60 characters a second of recording and 200
// more, at most 20000; the aligned mode counts the spoken sounds again
// (numbers as words) against the same limit, at most 10000.
TEST_F(LipGeneratorTest, TextFarLongerThanTheRecordingCanSpeakIsRefusedInBothModes) {
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(2.0));  // at most 60 x 2 + 200 = 320 characters
    const std::string Lip = Dir.File("voice.lip");
    // The last character must not be a blank, since blanks at the ends are not counted and the
    // text would be one too short. With 321 characters the cut falls right after a blank, which
    // becomes an a; with 320 it ends in b and stays as it is.
    auto Words = [](size_t Characters) {  // "ab ab ab ...", cut to length
        std::string T;
        while (T.size() < Characters) T += "ab ";
        T.resize(Characters);
        if (T.back() == ' ') T.back() = 'a';
        return T;
    };
    const std::string Longer =
        "The dialogue text has 321 characters, far more than a recording of 2.000 seconds can "
        "speak (at most 320: 60 a second and 200 more). Check that the text belongs to the "
        "recording.";
    struct TCase {
        TLipGenMode Mode;
        std::string Text;
        std::string Error;  // empty: generated
    } const Cases[] = {
        {gmStandard, Words(320), ""},
        {gmAligned, Words(320), ""},
        {gmStandard, Words(321), Longer},
        {gmAligned, Words(321), Longer},
        // Blanks around the text do not count.
        {gmAligned, "  \r\n" + Words(320) + "\r\n\t ", ""},
        {gmStandard, std::string(20001, 'a'), "The dialogue text has 20001 characters; at most 20000 are read."},
        // Long numbers are said digit by digit: five sounds for each 7.
        {gmAligned, std::string(70, '7'),
         "The dialogue text read aloud (numbers as words) has 350 speech sounds, far more than a recording of 2.000 "
         "seconds can speak (at most 320). Check that the text belongs to the recording, or write long numbers in "
         "words."},
    };
    // 20001 characters break both the fixed limit and that of the two-second recording, and the
    // expected message is the fixed one, so that limit is tested first. Seventy sevens are few
    // characters but 70 x 5 = 350 sounds, over the 320 allowed, and are caught only by the count
    // of sounds in aligned mode.
    for (const TCase& C : Cases) {
        SetOption([&](TLipGenOptions& O) { O.Mode = C.Mode; });
        const TLipGenResult R = Engine.GenerateFromFileWithText(Wav, Lip, C.Text);
        EXPECT_EQ(R.Success, C.Error.empty()) << C.Text.substr(0, 40) << ": " << R.ErrorMessage;
        if (!C.Error.empty()) {
            EXPECT_EQ(R.ErrorMessage, C.Error);
        }
    }
}

// Valid here means well formed, not fit for the game: the little-endian file passes, although the
// game check objects to it. A phoneme code of 42 and a frame rate of 24 fail. An unknown format
// gives false, too, while a file that is recognized but cannot be loaded throws.
TEST_F(LipGeneratorTest, ValidatesByFormatAndLetsLoadFailuresThrough) {
    test::TLipV2Fields Little = test::VoiceLip();
    Little.BigEndian = false;
    test::TLipV2Fields HighCode = test::VoiceLip();
    HighCode.Phonemes[1] = 42;
    struct TCase {
        const char* Name;
        TBytes Bytes;
        bool Valid;
    } const Cases[] = {
        {"big.lip", test::LipV2Bytes(test::VoiceLip()), true},
        {"little.lip", test::LipV2Bytes(Little), true},
        {"code42.lip", test::LipV2Bytes(HighCode), false},
        {"v1.lip", test::LipV1Bytes({.Duration = 83, .Frames = {{0, 1, 200}}}), true},
        {"v1-fps.lip", test::LipV1Bytes({.FPS = 24, .Duration = 41, .Frames = {{0, 1, 200}}}), false},
        {"unknown.lip", {9, 9, 9, 9}, false},
    };
    for (const TCase& C : Cases) EXPECT_EQ(Engine.ValidateLipFile(Dir.Write(C.Name, C.Bytes)), C.Valid) << C.Name;

    test::TLipV2Fields BadMagic = test::VoiceLip();
    BadMagic.BigEndian = false;
    // The first four bytes still say LIP V2, so the file gets past the format detection and fails
    // on its magic number when loaded. That is why an exception is expected here and not false.
    BadMagic.Magic = 0x1234;
    const std::string Bad = Dir.Write("magic.lip", test::LipV2Bytes(BadMagic));
    EXPECT_THAT([&] { (void)Engine.ValidateLipFile(Bad); },
                test::ThrowsExactly<ELipReadError>("Invalid LIP magic: $00001234"));
}

// The services on a LIP file read once answer as those on its path, from
// the bytes read: the file may be gone by the time they run.
TEST_F(LipGeneratorTest, ServicesOnALoadedLipFileWorkOnTheBytesRead) {
    test::TLipV2Fields Little = test::VoiceLip();
    Little.BigEndian = false;
    const struct {
        const char* Name;
        TBytes Bytes;
    } Files[] = {
        {"big.lip", test::LipV2Bytes(test::VoiceLip())},
        {"little.lip", test::LipV2Bytes(Little)},
        {"v1.lip", test::LipV1Bytes({.Duration = 83, .Frames = {{0, 1, 200}}})},
        {"wave.lip", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
    };
    const std::string Other = Dir.Write("other.lip", test::LipV2Bytes(test::VoiceLip()));
    for (const auto& F : Files) {
        SCOPED_TRACE(F.Name);
        const std::string Path = Dir.Write(F.Name, F.Bytes);
        // These answers are taken by path while the file still exists. They are the reference for
        // the same services on the loaded copy further down.
        const std::string Debug = Engine.ExportDebugInfo(Path);
        const std::string Json = Engine.ExportToJSON(Path);
        const bool Valid = Engine.ValidateLipFile(Path);

        const TLoadedLip Lip = ReadLipFile(Path);
        EXPECT_EQ(Lip.Format, Engine.DetectLipFormat(Path));
        const std::string Hex = Engine.ExportHexDump(Lip);
        const std::vector<std::string> Game = Engine.CheckLipFileForGame(Lip);
        const std::string Reason = Engine.NotLipFileReason(Lip);
        // A reason is given exactly when the format is unknown, so an empty reason can stand for
        // "this is a LIP file".
        EXPECT_EQ(Reason.empty(), Lip.Format != lfUnknown);
        // From here on only the bytes held in the loaded object are left. A service that went back
        // to the path would give a different answer or fail.
        std::filesystem::remove(PathFromUtf8(Path));
        EXPECT_EQ(Engine.ExportDebugInfo(Lip), Debug);
        EXPECT_EQ(Engine.ExportToJSON(Lip), Json);
        EXPECT_EQ(Engine.ValidateLipFile(Lip), Valid);
        EXPECT_EQ(Engine.ExportHexDump(Lip), Hex);
        EXPECT_EQ(Engine.CheckLipFileForGame(Lip), Game);
        EXPECT_EQ(Engine.NotLipFileReason(Lip), Reason);
        // A file of unknown format cannot be compared: the call throws, and its message is the
        // reason determined before. A known format compared with itself has to be identical.
        if (Lip.Format == lfUnknown) {
            EXPECT_THAT([&] { (void)Engine.CompareFiles(Lip, ReadLipFile(Other)); },
                        test::ThrowsExactly<ELipReadError>(Reason));
        } else {
            EXPECT_THAT(Engine.CompareFiles(Lip, Lip), HasSubstr("The files are identical."));
        }
    }
    EXPECT_EQ(Engine.CompareFiles(ReadLipFile(Other), ReadLipFile(Other)), Engine.CompareFiles(Other, Other));
}

TEST_F(LipGeneratorTest, GameCheckOfAFileListsTheProblemsOfLipV2Only) {
    test::TLipV2Fields Little = test::VoiceLip();
    Little.BigEndian = false;
    EXPECT_THAT(Engine.CheckLipFileForGame(ReadLipFile(Dir.Write("big.lip", test::LipV2Bytes(test::VoiceLip())))),
                IsEmpty());
    EXPECT_THAT(Engine.CheckLipFileForGame(ReadLipFile(Dir.Write("little.lip", test::LipV2Bytes(Little)))),
                ElementsAre("The file is little-endian; the game reads only big-endian LIP files."));
    // The game check covers LIP V2 only. An empty list for a LIP V1 file therefore means that
    // nothing was checked, not that the game would accept it.
    EXPECT_THAT(Engine.CheckLipFileForGame(ReadLipFile(Dir.Write("v1.lip", test::LipV1Bytes({})))), IsEmpty());
}

// The engine keeps one LIP V2 object for its file services and its
// generations: a file it read before must leave nothing in the next file it writes.
TEST_F(LipGeneratorTest, AFileReadBeforeLeavesNothingInTheNextGeneratedHeader) {
    // A LIP V2 file with odd Unknown3 (bytes 24..27) and VocMarker (bytes 40..43).
    TBytes Odd = test::LipV2Bytes(test::VoiceLip());
    for (size_t I = 24; I < 28; ++I) Odd[I] = 0xA5;
    const std::string OddName = "XYZ!";
    std::copy(OddName.begin(), OddName.end(), Odd.begin() + 40);
    const std::string OddLip = Dir.Write("odd.lip", Odd);
    const std::string Wav = Dir.Write("voice.wav", test::SpeechWav(1.0));

    const struct {
        const char* Name;
        std::function<void(TLipGenerator&)> Read;
    } Services[] = {
        {"validate", [&](TLipGenerator& E) { EXPECT_FALSE(E.ValidateLipFile(OddLip)); }},
        {"JSON", [&](TLipGenerator& E) { (void)E.ExportToJSON(OddLip); }},
        {"debug text", [&](TLipGenerator& E) { (void)E.ExportDebugInfo(OddLip); }},
        {"hex dump", [&](TLipGenerator& E) { (void)E.ExportHexDump(ReadLipFile(OddLip)); }},
        {"game check", [&](TLipGenerator& E) { (void)E.CheckLipFileForGame(ReadLipFile(OddLip)); }},
    };
    for (const TLipGenMode Mode : {gmStandard, gmAligned}) {
        for (const auto& S : Services) {
            SCOPED_TRACE(std::string(S.Name) + (Mode == gmAligned ? ", aligned" : ", standard"));
            // A new engine for each pair of mode and service, so the one read before the
            // generation is the only possible source of leftover values.
            TLipGenerator Fresh;
            TLipGenOptions O = Fresh.Options();
            O.Mode = Mode;
            Fresh.SetOptions(O);
            S.Read(Fresh);
            const std::string Lip = Dir.File("voice.lip");
            ASSERT_TRUE(Fresh.GenerateFromFile(Wav, Lip).Success);
            const TBytes Written = test::ReadBytes(Lip);
            // The checks below build iterators up to byte 44, so the file must be at least that
            // long; a shorter one has to end the test here.
            ASSERT_GE(Written.size(), 44u);
            // Bytes 24 to 27 must be zero and bytes 40 to 43 must spell VOC with a zero, as in a
            // file from an unused engine. The A5 bytes or XYZ! showing up here would mean that the
            // header of the earlier file was reused.
            EXPECT_EQ(TBytes(Written.begin() + 24, Written.begin() + 28), TBytes(4, 0));
            EXPECT_EQ(TBytes(Written.begin() + 40, Written.begin() + 44), (TBytes{'V', 'O', 'C', 0}));
            EXPECT_TRUE(Fresh.ValidateLipFile(Lip));
        }
    }
}

// ---- Audio information ----

TEST_F(LipGeneratorTest, AudioInfoReportsTheHeaderOrTheFailure) {
    test::TWavFields Mono16;
    // 22050 samples of two bytes make 44100 bytes, which is exactly one second.
    Mono16.Data = TBytes(44100, 0);
    test::TWavFields HugeRate;  // no recording has such rates
    HugeRate.SampleRate = 0x80000000u;
    HugeRate.Bits = 8;
    HugeRate.Data = TBytes(64, 128);
    test::TWavFields Overflow;  // (2^31 - 1) × 2 channels × 2 bytes would overflow 32 bits
    Overflow.SampleRate = 0x7FFFFFFFu;
    Overflow.Channels = 2;
    Overflow.Data = TBytes(64, 0);
    test::TWavFields Float;
    Float.SampleRate = 8000;
    Float.AudioFormat = 3;
    Float.Bits = 32;
    Float.Channels = 2;
    // 8000 samples for two channels of four bytes each, so again one second.
    Float.Data = TBytes(8000 * 8, 0);
    test::TWavFields Cut;  // a recorder stopped mid-take
    Cut.Data = TBytes(22050, 0);
    // The header claims the largest 32-bit size while 22050 bytes follow. The duration must come
    // from what is present: 22050 / 44100 = 0.5 s, with a warning about the difference.
    Cut.DataSize = 0xFFFFFFFF;
    const std::string Zeros = Dir.File("zeros.wav");
    // Builds the refusal text for a rate outside 8000 to 192000 Hz. The path appears twice in it
    // and once more without its last four characters, for the name of the converted file.
    const auto RateRefused = [&](const std::string& Name, uint32_t Rate) {
        const std::string File = Dir.File(Name);
        return "Invalid or unsupported WAV format: " + File + " gives a sample rate of " + std::to_string(Rate) +
               " Hz; recordings of 8000 to 192000 Hz are read. Convert it first, for example: ffmpeg -i \"" + File +
               "\" -ac 1 -ar 22050 -c:a pcm_s16le \"" + File.substr(0, File.size() - 4) + "-pcm.wav\"";
    };
    struct TCase {
        const char* Name;
        TBytes Bytes;
        TAudioInfo Info;
    } const Cases[] = {
        {"mono16.wav", test::WavBytes(Mono16), {true, "", "mono16.wav", 1.0, 22050, 16, 1, "PCM", {}}},
        {"zeros.wav",
         TBytes(44, 0),
         {false,
          "Invalid or unsupported WAV format: " + Zeros +
              " does not begin with RIFF and WAVE, so it is not a WAV file. Convert it first, for example: ffmpeg -i "
              "\"" +
              Zeros + "\" -ac 1 -ar 22050 -c:a pcm_s16le \"" + Dir.File("zeros-pcm.wav") + "\"",
          "zeros.wav",
          0.0,
          0,
          0,
          0,
          "",
          {}}},
        {"short.wav",
         TBytes(43, 0),
         {false,
          "Invalid WAV file: cannot read header: " + Dir.File("short.wav") +
              " ends after 43 bytes; a WAV header takes at least 44",
          "",
          0.0,
          0,
          0,
          0,
          "",
          {}}},
        {"huge.wav",
         test::WavBytes(HugeRate),
         {false, RateRefused("huge.wav", 2147483648u), "huge.wav", 0.0, 0, 0, 0, "", {}}},
        {"overflow.wav",
         test::WavBytes(Overflow),
         {false, RateRefused("overflow.wav", 2147483647u), "overflow.wav", 0.0, 0, 0, 0, "", {}}},
        {"float.wav",
         test::WavBytes(Float),
         {true,
          "",
          "float.wav",
          1.0,
          8000,
          32,
          2,
          "IEEE float",
          {"The recording is stereo 32-bit float at 8000 Hz; the game plays speech from mono 16-bit 22050 Hz files, "
           "so make the ACM file from a mono 16-bit 22050 Hz recording."}}},
        {"cut.wav",
         test::WavBytes(Cut),
         {true,
          "",
          "cut.wav",
          0.5,
          22050,
          16,
          1,
          "PCM",
          {"the header claims 4294967295 bytes of audio, 22050 are present"}}},
        {"blip.wav",
         test::WavBytes({}, TBytes(882, 0)),
         {true,
          "",
          "blip.wav",
          0.02,
          22050,
          16,
          1,
          "PCM",
          {"The recording lasts 0.020 seconds, less than one lip frame (1/12 second); the LIP file cannot show the "
           "mouth moving."}}},
    };
    for (const TCase& C : Cases) {
        const TAudioInfo I = Engine.GetAudioInfo(Dir.Write(C.Name, C.Bytes));
        EXPECT_EQ(I.Success, C.Info.Success) << C.Name;
        EXPECT_EQ(I.ErrorMessage, C.Info.ErrorMessage) << C.Name;
        EXPECT_EQ(I.FileName, C.Info.FileName) << C.Name;
        EXPECT_EQ(I.Duration, C.Info.Duration) << C.Name;
        EXPECT_EQ(I.SampleRate, C.Info.SampleRate) << C.Name;
        EXPECT_EQ(I.BitsPerSample, C.Info.BitsPerSample) << C.Name;
        EXPECT_EQ(I.Channels, C.Info.Channels) << C.Name;
        EXPECT_EQ(I.Format, C.Info.Format) << C.Name;
        EXPECT_EQ(I.Warnings, C.Info.Warnings) << C.Name;
    }
    const std::string Missing = Dir.File("missing.wav");
    const TAudioInfo M = Engine.GetAudioInfo(Missing);
    EXPECT_FALSE(M.Success);
    EXPECT_EQ(M.ErrorMessage, "File not found: " + Missing);
}

// What info reports is what a generation from the same file meets: the same
// refusal, or the same warnings about the recording.
TEST_F(LipGeneratorTest, AudioInfoAndGenerationAgree) {
    const std::vector<int16_t> Voice = test::SpeechLike(22050, 0.5);
    std::vector<double> Values;
    // Dividing by 32768 maps 16-bit samples to values from -1 up to just under 1, the form the
    // encoder for other layouts takes.
    for (const int16_t V : Voice) Values.push_back(V / 32768.0);
    TBytes Truncated = test::WavBytes({}, test::Pcm16(Voice));
    // An odd number of bytes is removed, so the data ends in the middle of a 16-bit sample as well
    // as before the length in the header.
    Truncated.resize(Truncated.size() - 1001);
    const TBytes Files[] = {
        test::WavBytes({}, test::Pcm16(Voice)),
        test::RiffFile({test::FmtChunk({.Channels = 2, .SampleRate = 44100, .Bits = 24, .Size = 40}),
                        test::Chunk("data", test::EncodeSamples(Values, 24, false, 2))}),
        test::RiffFile({test::FmtChunk({.Tag = 3, .Bits = 32, .Size = 18}), test::InfoList("ISFT", "Lavf"),
                        test::Chunk("data", test::EncodeSamples(Values, 32, true), 0xFFFFFFFF)}),
        Truncated,
        test::WavBytes({.Bits = 8, .AudioFormat = 6}, TBytes(5000, 0xD5)),
        test::WavBytes({.Channels = 0}, TBytes(100, 0)),
        test::WavBytes({.SampleRate = 0x7FFFFFFF, .Bits = 32}, TBytes(100, 0)),
        test::WavBytes({}, TBytes{}),
        test::RiffFile({test::FmtChunk({}), test::Chunk("LIST", TBytes(8, 0), 9000)}),
        TBytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
               0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    int32_t Refused = 0;
    for (const TBytes& Bytes : Files) {
        // The same path is used for each file, and the information and the generation both read
        // it, so messages that contain the path can be compared as they are.
        const std::string Wav = Dir.Write("voice.wav", Bytes);
        const TAudioInfo Info = Engine.GetAudioInfo(Wav);
        const TLipGenResult R = Engine.GenerateFromFile(Wav, Dir.File("voice.lip"));
        SCOPED_TRACE(Info.ErrorMessage + R.ErrorMessage);
        ASSERT_EQ(Info.Success, R.Success);
        EXPECT_EQ(Info.ErrorMessage, R.ErrorMessage);
        EXPECT_EQ(Info.Warnings, R.Warnings);
        if (!R.Success) ++Refused;
    }
    // Keeps the comparison honest: six of the ten files are refused and four are generated, so
    // agreement is shown for both outcomes. If everything were refused or accepted, the loop alone
    // would not notice.
    EXPECT_EQ(Refused, 6);
}

// Several channels, more bits or float samples make the same LIP file as the
// mono 16-bit file of the same audio.
TEST_F(LipGeneratorTest, OtherLayoutsOfTheSameAudioMakeTheSameLipFile) {
    const std::vector<int16_t> Voice = test::SpeechLike(22050, 1.0);
    std::vector<double> Values;
    for (const int16_t V : Voice) Values.push_back(V / 32768.0);
    ASSERT_TRUE(
        Engine.GenerateFromFile(Dir.Write("a.wav", test::WavBytes({}, test::Pcm16(Voice))), Dir.File("a.lip")).Success);
    // Read into memory now, because the loop writes to the same output name. That name has to stay
    // the same: it goes into the LIP header, so another one would make the bytes differ for a
    // reason that has nothing to do with the audio.
    const TBytes Expected = test::ReadBytes(Dir.File("a.lip"));
    // The layouts are at least as precise as 16 bits, and a 16-bit value divided by 32768 fits
    // exactly into a 32-bit float. Nothing is lost in the conversion, which is why identical bytes
    // can be expected and not just similar ones.
    for (const auto& [Bits, IsFloat, Channels] : {std::tuple<uint16_t, bool, uint16_t>{16, false, 2},
                                                  {24, false, 1},
                                                  {32, false, 6},
                                                  {32, true, 2},
                                                  {64, true, 1}}) {
        const TBytes File = test::RiffFile(
            {test::FmtChunk(
                 {.Tag = static_cast<uint16_t>(IsFloat ? 3 : 1), .Channels = Channels, .Bits = Bits, .Size = 40}),
             test::InfoList("ISFT", "Lavf59.27.100"),
             test::Chunk("data", test::EncodeSamples(Values, Bits, IsFloat, Channels))});
        const TLipGenResult R = Engine.GenerateFromFile(Dir.Write("b.wav", File), Dir.File("a.lip"));
        ASSERT_TRUE(R.Success) << R.ErrorMessage;
        EXPECT_EQ(test::ReadBytes(Dir.File("a.lip")), Expected) << Bits << (IsFloat ? " float " : " PCM ") << Channels;
        // The audio is the same but none of the layouts is mono 16-bit, so exactly one warning
        // about the layout is expected even though the LIP file is identical.
        ASSERT_EQ(R.Warnings.size(), 1u);
        EXPECT_TRUE(R.Warnings[0].starts_with("The recording is ")) << R.Warnings[0];
    }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// The game's own speech lines: a generated file must name the same voice
// file and end where the shipped one ends.
TEST(LipGeneratorGameSamplesTest, GeneratedFilesMatchTheShippedNameAndLength) {
    const std::filesystem::path Samples = QUORVANE_SAMPLES_DIR;
    QUORVANE_NEED_SAMPLES(Samples);
    TTempDir Dir;
    TLipGenerator Engine;
    int32_t Checked = 0;
    for (int32_t N = 101; N <= 120; ++N) {
        const std::string Base = "hak" + std::to_string(N);
        // Numbers without a recording are skipped, so the sample folder may hold just some of the
        // twenty lines. The count checked at the end makes sure that at least one was compared.
        if (!std::filesystem::exists(Samples / (Base + ".wav"))) continue;
        const std::string Text = test::ReadText(Samples / (Base + ".txt"));
        const TLipGenResult R =
            Engine.GenerateFromFileWithText((Samples / (Base + ".wav")).string(), Dir.File(Base + ".lip"), Text);
        ASSERT_TRUE(R.Success) << Base << ": " << R.ErrorMessage;
        EXPECT_THAT(R.Warnings, IsEmpty()) << Base;
        TFalloutLipFileV2 Made, Shipped;
        ASSERT_TRUE(Made.LoadFromFile(Dir.File(Base + ".lip")));
        ASSERT_TRUE(Shipped.LoadFromFile((Samples / (Base + ".lip")).string()));
        EXPECT_EQ(CharArrayToString(Made.Header().ACMFileName), CharArrayToString(Shipped.Header().ACMFileName));
        EXPECT_EQ(Made.Header().ACMFileLength, Shipped.Header().ACMFileLength) << Base;
        // Compared exactly, with no tolerance: the duration of the generated file must be the very
        // value that the shipped file's own data gives.
        EXPECT_EQ(R.Duration, Shipped.GetDuration()) << Base;
        ++Checked;
    }
    EXPECT_GT(Checked, 0);
}

}  // namespace
}  // namespace quorvane
