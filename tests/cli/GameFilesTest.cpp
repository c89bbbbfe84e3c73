// Game-ready files: recordings read as WAV or ACM, and generate/batch --acm
// writing NAME.ACM beside NAME.LIP from the same samples. Run in-process.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliRun.h"
#include "audio/AcmTestSupport.h"
#include "audio/uAcmDecoder.h"
#include "audio/uAcmEncoder.h"
#include "audio/uRecordingReader.h"
#include "engine/uLipGenerator.h"
#include "lipformat/uFalloutLipFormatV2.h"
#include "support/Samples.h"
#include "support/TempDir.h"

using namespace quorvane;
using namespace quorvane::acmtest;
using ::testing::HasSubstr;

namespace {

// Checks that a LIP file and the ACM file beside it describe the same samples under names the game
// can look up. The tests build recordings as WAV or ACM, run a subcommand in-process, then load
// the LIP file and decode the ACM file to compare them. The recurring link is the last marker: it
// counts bytes of 16-bit mono sound, so it must be twice the ACM file's sample count. Speech and
// StereoWav make input that needs resampling and mixing, while plain silence serves where just
// names or exit codes matter.
class GameFiles : public testing::Test {
protected:
    std::string File(const std::string& Name) const { return Temp.File(Name); }

    static test::TCliResult Run(const std::vector<std::string>& Args) { return test::RunCliWith(Args); }

    test::TTempDir Temp;
    // Members are initialised in the order they are declared, so Temp has to stand before this
    // reference to its path.
    const std::filesystem::path& Dir = Temp.Path();
};

// Syllable-like bursts; Lead samples of silence first (0: a loud start).
std::vector<double> Speech(size_t Count, int32_t Rate, size_t Lead) {
    std::vector<double> S(Count);
    for (size_t I = Lead; I < Count; ++I) {
        const double T = static_cast<double>(I) / Rate;
        // Time is cut into steps of 0.15 seconds and every third one is silent: sound from 0 to
        // 0.3, silence to 0.45, then again. At 0.35 seconds the step is 2, so the level is 0. The
        // steps count from the start of the buffer, so Lead cuts into the first burst and does not
        // shift the pattern.
        const double Level = (static_cast<int>(T / 0.15) % 3 == 2) ? 0.0 : 0.6;
        S[I] =
            Level * (0.8 * std::sin(2 * 3.14159265358979 * 190 * T) + 0.2 * std::sin(2 * 3.14159265358979 * 900 * T));
    }
    return S;
}

// A stereo 16-bit WAV with both channels carrying Values (as sox writes one).
std::vector<uint8_t> StereoWav(const std::vector<double>& Values, uint32_t Rate) {
    // With equal channels a mix to mono gives Values back at the same level. A test that needs
    // unequal channels has to interleave them itself.
    return test::WavBytes({.Channels = 2, .SampleRate = Rate}, test::EncodeSamples(Values, 16, false, 2));
}

// A failed load is recorded but does not stop the test, because an ASSERT cannot be used in a
// function that returns a value. The checks that follow then run on whatever the object holds.
TFalloutLipFileV2 LoadLip(const std::string& Path) {
    TFalloutLipFileV2 Lip;
    EXPECT_TRUE(Lip.LoadFromFile(Path)) << Path;
    return Lip;
}

// The file must have at least one marker; with none, the index would be -1. The last marker gives
// the end of the line in bytes, for example 60002 for 30001 samples.
uint32_t LastMarker(const TFalloutLipFileV2& Lip) { return Lip.GetMarker(Lip.MarkerCount() - 1).SampleOffset; }

// The command goes through the system shell, so the redirection relies on a POSIX shell. Any
// status other than 0 counts as ffmpeg being absent.
bool HaveFfmpeg() { return std::system("ffmpeg -version > /dev/null 2>&1") == 0; }

// ---- generate --acm ----

TEST_F(GameFiles, GenerateAcmWritesBothFilesFromTheSameSamples) {
    // 44.1 kHz stereo with a loud start: resampled, mixed down, and given leading silence.
    WriteBytes(File("voice.wav"), StereoWav(Speech(88200, 44100, 0), 44100));
    // Without -o the files go beside the recording under its name in upper case, hence VOICE.LIP
    // and VOICE.ACM from voice.wav.
    const test::TCliResult R = Run({"generate", File("voice.wav"), "--acm"});
    ASSERT_EQ(R.Code, 0) << R.Err;
    EXPECT_THAT(R.Out, HasSubstr("ACM file written: " + File("VOICE.ACM")));
    EXPECT_THAT(R.Err, HasSubstr("samples of silence were put before it in the ACM file"));
    ASSERT_TRUE(std::filesystem::exists(Dir / "VOICE.LIP"));

    const TAcmDecoder Acm = TAcmDecoder::FromFile(File("VOICE.ACM"));
    // Two seconds at 44100 Hz make 44100 samples at 22050 Hz. The decoded count must be larger
    // because the loud start adds silence.
    const std::vector<int16_t> Decoded = Acm.Decode();
    EXPECT_EQ(Acm.Header().Channels, 1);
    EXPECT_GT(Decoded.size(), 44100u);  // the resampled line plus its leading silence

    const TFalloutLipFileV2 Lip = LoadLip(File("VOICE.LIP"));
    // Decoded includes the added silence, so this fails if the LIP file is timed by the recording
    // as it was before the silence went in.
    EXPECT_EQ(LastMarker(Lip), 2 * Decoded.size());
    EXPECT_EQ(Lip.Header().ACMFileLength, 2 * Decoded.size());
    EXPECT_EQ(CharArrayToString(Lip.Header().ACMFileName), "VOICE");
    EXPECT_THAT(Lip.GameCheck(), testing::IsEmpty());
    EXPECT_EQ(Run({"validate", File("VOICE.LIP")}).Code, 0);

    // The LIP file is the one those decoded samples make on their own.
    WriteBytes(File("decoded.wav"), CanonicalWavBytes(Decoded));
    // The decoded samples go through generate once more, now as a plain mono WAV at the game's
    // rate. Equal markers and phonemes show that the first LIP file was analysed from what the ACM
    // file really plays, not from the stereo input.
    ASSERT_EQ(Run({"generate", File("decoded.wav"), "-o", File("decoded.lip")}).Code, 0);
    const TFalloutLipFileV2 Again = LoadLip(File("decoded.lip"));
    ASSERT_EQ(Again.PhonemeCount(), Lip.PhonemeCount());
    for (int32_t I = 0; I < Lip.MarkerCount(); ++I)
        EXPECT_EQ(Again.GetMarker(I).SampleOffset, Lip.GetMarker(I).SampleOffset) << I;
    for (int32_t I = 0; I < Lip.PhonemeCount(); ++I) EXPECT_EQ(Again.GetPhoneme(I).Code, Lip.GetPhoneme(I).Code) << I;

    // The skip stands after the checks that need no ffmpeg, so those have already run, and a
    // failure among them is still reported.
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    // Raw samples: no header for ffmpeg to add chunks to.
    const std::string Cmd = "ffmpeg -hide_banner -loglevel error -y -i '" + File("VOICE.ACM") +
                            "' -f s16le -c:a pcm_s16le '" + File("ffmpeg.raw") + "' 2> /dev/null";
    ASSERT_EQ(std::system(Cmd.c_str()), 0);
    const std::vector<uint8_t> Raw = ReadBytes(Dir / "ffmpeg.raw");
    std::vector<int16_t> FromFfmpeg(Raw.size() / 2);
    // Each sample is two bytes, low byte first: 0x34 then 0x12 gives 0x1234, and 0xFF 0xFF gives
    // -1 after the cast. The comparison asks for equality, not closeness, between the two
    // decoders.
    for (size_t I = 0; I < FromFfmpeg.size(); ++I)
        FromFfmpeg[I] = static_cast<int16_t>(Raw[2 * I] | (Raw[2 * I + 1] << 8));
    EXPECT_EQ(FromFfmpeg, Decoded);
}

TEST_F(GameFiles, GameNamesAreShortUpperCaseAndTheLongNameIsWarnedAbout) {
    // A second of silence is enough, as the names alone matter here. The first eight characters,
    // Longer_v, in upper case give LONGER_V for both files.
    WriteBytes(File("Longer_voice_name.wav"), CanonicalWavBytes(std::vector<int16_t>(22050, 0)));
    const test::TCliResult R = Run({"generate", File("Longer_voice_name.wav"), "--acm"});
    ASSERT_EQ(R.Code, 0) << R.Err;
    EXPECT_TRUE(std::filesystem::exists(Dir / "LONGER_V.LIP"));
    EXPECT_TRUE(std::filesystem::exists(Dir / "LONGER_V.ACM"));
    EXPECT_THAT(R.Err, HasSubstr("The file name \"Longer_voice_name\" is longer than 8 characters; the game looks "
                                 "speech files up by 8-character names, so this file asks for LONGER_V.ACM."));

    // With -o the LIP file goes there and the ACM beside it, named as the LIP file asks for it.
    std::filesystem::create_directories(Dir / "out");
    // The LIP file keeps the exact name from -o, while the ACM file takes the upper-case name
    // stored inside the LIP file. The space is allowed with a warning, so the exit code stays 0.
    const test::TCliResult O = Run({"generate", File("Longer_voice_name.wav"), "--acm", "-o", File("out/line 1.lip")});
    ASSERT_EQ(O.Code, 0) << O.Err;
    EXPECT_TRUE(std::filesystem::exists(Dir / "out" / "line 1.lip"));
    EXPECT_TRUE(std::filesystem::exists(Dir / "out" / "LINE 1.ACM"));
    EXPECT_THAT(O.Err, HasSubstr("holds characters other than letters, digits, _ and -; the game may not find "
                                 "LINE 1.ACM."));
    EXPECT_EQ(CharArrayToString(LoadLip(File("out/line 1.lip")).Header().ACMFileName), "LINE 1");
}

TEST_F(GameFiles, NamesOutsideAsciiAreWrittenInLatinLettersInTheLipAndTheAcmAlike) {
    const std::string Privet = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // привет
    (void)Temp.Write(Privet + ".wav", CanonicalWavBytes(std::vector<int16_t>(22050, 0)));
    // The Cyrillic name is written in Latin letters before it is put in upper case, and the LIP
    // header and the ACM file must both get that same result.
    const test::TCliResult R = Run({"generate", File(Privet + ".wav"), "--acm"});
    ASSERT_EQ(R.Code, 0) << R.Err;
    EXPECT_THAT(R.Out, HasSubstr("ACM file written: " + File("PRIVET.ACM")));
    EXPECT_TRUE(std::filesystem::exists(Dir / "PRIVET.ACM"));
    EXPECT_EQ(CharArrayToString(LoadLip(File("PRIVET.LIP")).Header().ACMFileName), "PRIVET");
    EXPECT_THAT(R.Err, HasSubstr("holds characters the game cannot look up; they are written in Latin letters, so "
                                 "this file asks for PRIVET.ACM."));

    // Named by -o, the LIP file keeps its name and asks for the ACM written beside it.
    const test::TCliResult O = Run({"generate", File(Privet + ".wav"), "-o", File(Privet + ".lip"), "--acm"});
    ASSERT_EQ(O.Code, 0) << O.Err;
    // The LIP file on disk keeps its Cyrillic name here, so just the header shows which ACM file
    // it asks for.
    EXPECT_EQ(CharArrayToString(LoadLip(File(Privet + ".lip")).Header().ACMFileName), "PRIVET");
}

TEST_F(GameFiles, AnAcmRecordingThatIsItsOwnGameAcmIsSaidToBeKept) {
    WriteBytes(File("VOICE.ACM"), TAcmEncoder().Encode(std::vector<int16_t>(22050, 0)).Bytes);
    // The bytes are read before the run because the recording's path is also the path the ACM
    // output would take. Their equality afterwards shows that the recording was not changed by its
    // own output.
    const std::vector<uint8_t> Before = ReadBytes(Dir / "VOICE.ACM");
    const test::TCliResult R = Run({"generate", File("VOICE.ACM"), "--acm"});
    ASSERT_EQ(R.Code, 0) << R.Err;
    EXPECT_THAT(R.Out, HasSubstr("ACM file kept: " + File("VOICE.ACM") + " (the recording itself)"));
    EXPECT_THAT(R.Out, testing::Not(HasSubstr("ACM file written")));
    EXPECT_EQ(ReadBytes(Dir / "VOICE.ACM"), Before);
}

TEST_F(GameFiles, QualityOptionsChooseTheStepAndNeedAcm) {
    // The short silent file serves the usage errors. The tone is for runs whose sizes are
    // compared, since the step needs sound to show its effect; its 1024 quiet samples keep it
    // clear of the loud-start rule.
    WriteBytes(File("q.wav"), CanonicalWavBytes(std::vector<int16_t>(4096, 0)));
    std::vector<int16_t> Tone(22050);
    for (size_t I = 1024; I < Tone.size(); ++I) Tone[I] = static_cast<int16_t>(8000 * std::sin(0.07 * I));
    WriteBytes(File("t.wav"), CanonicalWavBytes(Tone));
    ASSERT_EQ(Run({"generate", File("t.wav"), "--acm", "--acm-step", "4"}).Code, 0);
    // This copy has to be taken before the next run, which writes T.ACM again. A step of 64 is
    // coarser than 4 and must give a smaller file.
    const std::vector<uint8_t> Fine = ReadBytes(Dir / "T.ACM");
    ASSERT_EQ(Run({"generate", File("t.wav"), "--acm", "--acm-step", "64"}).Code, 0);
    EXPECT_LT(ReadBytes(Dir / "T.ACM").size(), Fine.size());
    ASSERT_EQ(Run({"generate", File("t.wav"), "--acm", "--acm-bits", "2"}).Code, 0);

    const test::TCliResult NoAcm = Run({"generate", File("q.wav"), "--acm-step", "4"});
    EXPECT_EQ(NoAcm.Code, ExitUsage);
    EXPECT_THAT(NoAcm.Err, HasSubstr("--acm-step requires --acm"));
    EXPECT_EQ(Run({"batch", File("q.wav"), "--acm-bits", "4"}).Code, ExitUsage);
    // Step and bits are two ways to choose the quality, so giving both is refused, even though
    // each one is accepted alone with --acm.
    EXPECT_EQ(Run({"generate", File("q.wav"), "--acm", "--acm-step", "4", "--acm-bits", "4"}).Code, ExitUsage);
    // convert takes the same names beside its short ones.
    EXPECT_EQ(Run({"convert", File("t.wav"), File("c.acm"), "--acm-step", "4"}).Code, 0);
    // The convert run used the same recording and step as the first generate run, so the two
    // subcommands must write identical bytes.
    EXPECT_EQ(ReadBytes(Dir / "c.acm"), Fine);
}

// ---- recordings that are ACM files ----

TEST_F(GameFiles, AnAcmRecordingTimesTheLipFileBySampleCount) {
    // An odd count, so that no rounding of seconds could hit 2 x samples by luck.
    std::vector<int16_t> Samples(30001);
    // The first 600 samples are silent, more than the 512 the encoder wants, so no samples are
    // added and the count stays at 30001.
    for (size_t I = 600; I < Samples.size(); ++I) Samples[I] = static_cast<int16_t>(9000 * std::sin(0.05 * I));
    const TAcmEncodeResult Encoded = TAcmEncoder().Encode(Samples);
    WriteBytes(File("line.acm"), Encoded.Bytes);

    const test::TCliResult Info = Run({"info", File("line.acm")});
    ASSERT_EQ(Info.Code, 0) << Info.Err;
    // The duration is 30001 / 22050. It does not end on a round fraction, which is why the LIP
    // file has to be timed from the count: 2 x 30001 = 60002.
    EXPECT_THAT(Info.Out, HasSubstr("Duration: 1.3605895691609977\nSampleRate: 22050\nBitsPerSample: 16\n"
                                    "Channels: 1\nFormat: ACM\nSamples: 30001\n"));
    EXPECT_EQ(Info.Err, "");

    ASSERT_EQ(Run({"generate", File("line.acm")}).Code, 0);
    const TFalloutLipFileV2 Lip = LoadLip(File("line.lip"));
    EXPECT_EQ(LastMarker(Lip), 60002u);
    EXPECT_EQ(Lip.Header().ACMFileLength, 60002u);

    const test::TCliResult Frames = Run({"frames", File("line.acm")});
    ASSERT_EQ(Frames.Code, 0) << Frames.Err;
    EXPECT_THAT(Frames.Out, HasSubstr("time\tmouthState\tintensity\tduration\n0\t"));

    // --acm with an ACM recording copies it as it is.
    std::filesystem::create_directories(Dir / "copy");
    ASSERT_EQ(Run({"generate", File("line.acm"), "--acm", "-o", File("copy/x.lip")}).Code, 0);
    // Byte equality with the encoder's output shows a copy and not a second encoding. The name
    // X.ACM follows from x.lip, not from the recording line.acm.
    EXPECT_EQ(ReadBytes(Dir / "copy" / "X.ACM"), Encoded.Bytes);
}

TEST_F(GameFiles, RecordingsAreKnownByContentAndRefusalsNameTheFile) {
    std::vector<int16_t> Samples(5000);
    for (size_t I = 700; I < Samples.size(); ++I) Samples[I] = static_cast<int16_t>(5000 * std::sin(0.1 * I));
    // Contents and extensions are crossed on purpose: ACM bytes under .wav here, WAV bytes under
    // .acm below. The format that info prints must follow the contents.
    WriteBytes(File("acm-inside.wav"), TAcmEncoder().Encode(Samples).Bytes);
    WriteBytes(File("wav-inside.acm"), CanonicalWavBytes(Samples));
    // Sixteen bytes are more than the 14-byte header, so the refusal comes from the signature
    // check and not from the length check.
    WriteBytes(File("junk.acm"), {'j', 'u', 'n', 'k', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_THAT(Run({"info", File("acm-inside.wav")}).Out, HasSubstr("Format: ACM\nSamples: 5000\n"));
    EXPECT_THAT(Run({"info", File("wav-inside.acm")}).Out, HasSubstr("Format: PCM\n"));
    struct TCase {
        std::string File;
        std::string Message;
    } const Cases[] = {
        {File("junk.acm"), "Invalid ACM file " + File("junk.acm") + ": no ACM signature (97 28 03 01)"},
        {File("missing.acm"), "File not found: " + File("missing.acm")},
    };
    for (const TCase& C : Cases) {
        // Two bad files through three subcommands make six runs, which must agree on exit code and
        // message because the recording is refused before their own work begins.
        for (const char* Sub : {"generate", "frames", "info"}) {
            const test::TCliResult R = Run({Sub, C.File});
            EXPECT_EQ(R.Code, ExitFailure) << Sub << " " << C.File;
            EXPECT_THAT(R.Err, HasSubstr("error: " + C.Message + "\n")) << Sub << " " << C.File;
        }
    }
    EXPECT_TRUE(IsAcmRecording(File("acm-inside.wav")));
    EXPECT_FALSE(IsAcmRecording(File("wav-inside.acm")));
}

TEST_F(GameFiles, ShippedLinesStartWithTheMouthClosed) {
    QUORVANE_NEED_SAMPLES(SamplesDir() / "hak101.acm");
    // Interplay's start-up burst (samples 40 to 220) would open the mouth in the
    // first phoneme of the aligned mode; read as ACM, those samples count as silence.
    for (const char* Name : {"hak101", "hak108", "hak120"}) {
        const std::string Acm = (SamplesDir() / (std::string(Name) + ".acm")).string();
        const std::string Wav = (SamplesDir() / (std::string(Name) + ".wav")).string();
        // The same line is read in both forms with the same mode, so the input form is the one
        // difference between the two LIP files.
        ASSERT_EQ(Run({"generate", Acm, "-o", File("acm.lip"), "--mode", "aligned"}).Code, 0);
        ASSERT_EQ(Run({"generate", Wav, "-o", File("wav.lip"), "--mode", "aligned"}).Code, 0);
        const TFalloutLipFileV2 FromAcm = LoadLip(File("acm.lip"));
        const TFalloutLipFileV2 FromWav = LoadLip(File("wav.lip"));
        EXPECT_EQ(FromAcm.GetPhoneme(0).Code, 0) << Name;
        // This is the control: if the WAV form also began with the mouth closed, the check on the
        // ACM form would show nothing about how the burst is handled.
        EXPECT_NE(FromWav.GetPhoneme(0).Code, 0) << Name << ": the burst no longer opens the mouth";
        // The length stays the file's: 2 x its sample count.
        EXPECT_EQ(LastMarker(FromAcm), 2 * TAcmDecoder::FromFile(Acm).Header().SampleCount) << Name;
        EXPECT_EQ(LastMarker(FromAcm), LastMarker(FromWav)) << Name;
    }
}

TEST_F(GameFiles, CompareSaysHowAGeneratedFileDiffersFromTheGames) {
    QUORVANE_NEED_SAMPLES(SamplesDir() / "hak101.lip");
    const std::string Game = (SamplesDir() / "hak101.lip").string();
    ASSERT_EQ(Run({"generate", (SamplesDir() / "hak101.acm").string(), "-o", File("hak101.lip"), "--mode", "aligned",
                   "--text-file", (SamplesDir() / "hak101.txt").string()})
                  .Code,
              0);
    // Finding differences is a normal result of compare, so the exit code is 0 although the
    // contents differ.
    const test::TCliResult R = Run({"compare", Game, File("hak101.lip")});
    ASSERT_EQ(R.Code, 0) << R.Err;
    // The game file's 31 phonemes are fixed, while the generated count may change with the
    // analysis, so it is read from the file and not written into the expectation.
    const size_t Count = static_cast<size_t>(LoadLip(File("hak101.lip")).PhonemeCount());
    EXPECT_THAT(R.Out, testing::StartsWith("Comparing " + Game + " (V2) and " + File("hak101.lip") +
                                           " (V2)\r\nFile formats match.\r\nContents differ: 31 phonemes against " +
                                           std::to_string(Count) + ".\r\nFirst difference: phoneme "));
    EXPECT_THAT(R.Out, HasSubstr("\r\nLargest timing difference: "));
}

// ---- batch --acm ----

TEST_F(GameFiles, BatchTakesAcmFilesWithoutAWavAndWritesGameFilesForEveryItem) {
    std::filesystem::create_directories(Dir / "lines");
    std::vector<int16_t> Samples(11025);
    for (size_t I = 600; I < Samples.size(); ++I) Samples[I] = static_cast<int16_t>(7000 * std::sin(0.08 * I));
    const std::vector<uint8_t> Acm = TAcmEncoder().Encode(Samples).Bytes;
    WriteBytes(Dir / "lines" / "only.acm", Acm);
    WriteBytes(Dir / "lines" / "both.acm", Acm);
    // BOTH.wav and both.acm differ in case but count as one line, and the WAV file is preferred.
    // The four files in the folder therefore give three items.
    WriteBytes(Dir / "lines" / "BOTH.wav", CanonicalWavBytes(Samples));
    WriteBytes(Dir / "lines" / "tone.wav", StereoWav(Speech(44100, 44100, 2000), 44100));

    const test::TCliResult R = Run({"batch", (Dir / "lines").string(), "--acm", "-j", "2", "--report", File("r.json")});
    ASSERT_EQ(R.Code, 0) << R.Err;
    EXPECT_THAT(R.Out, HasSubstr("Batch complete: 3 done, 0 failed"));
    for (const char* Name : {"ONLY", "BOTH", "TONE"}) {
        const std::string Lip = (Dir / "lines" / (std::string(Name) + ".LIP")).string();
        const std::string AcmFile = (Dir / "lines" / (std::string(Name) + ".ACM")).string();
        ASSERT_TRUE(std::filesystem::exists(Lip)) << Name;
        // The LIP file must match the length of the ACM file actually written, whichever kind of
        // recording the item came from.
        EXPECT_EQ(LastMarker(LoadLip(Lip)), 2 * TAcmDecoder::FromFile(AcmFile).Header().SampleCount) << Name;
    }
    const std::vector<uint8_t> ReportBytes = ReadBytes(Dir / "r.json");
    const nlohmann::json Report = nlohmann::json::parse(ReportBytes.begin(), ReportBytes.end());
    std::vector<std::string> AcmWritten;
    // An item without an "acm" key gives an empty string instead of an exception, so the check
    // below reports what is missing.
    for (const nlohmann::json& Item : Report["items"]) AcmWritten.push_back(Item.value("acm", ""));
    EXPECT_THAT(AcmWritten, testing::Contains((Dir / "lines" / "ONLY.ACM").string()));
    // The WAV file beside both.acm was the item, not the ACM.
    EXPECT_THAT(R.Err, HasSubstr("BOTH.wav -> "));
    EXPECT_THAT(R.Err, testing::Not(HasSubstr("both.acm -> ")));

    // Run again, the ACM files it wrote are no lines of their own.
    const test::TCliResult Again = Run({"batch", (Dir / "lines").string(), "--acm", "-j", "1"});
    EXPECT_EQ(Again.Code, 0) << Again.Err;
    EXPECT_THAT(Again.Out, HasSubstr("Batch complete: 3 done, 0 failed"));
    // Without --acm the folder's ACM-only line is still taken, written as it was before.
    const test::TCliResult Plain = Run({"batch", (Dir / "lines").string(), "-j", "1"});
    EXPECT_EQ(Plain.Code, 0) << Plain.Err;
    EXPECT_THAT(Plain.Out, HasSubstr("Batch complete: 3 done, 0 failed"));
}

TEST_F(GameFiles, BatchRefusesItemsThatWouldWriteTheSameGameFiles) {
    WriteBytes(File("dialogue_a.wav"), CanonicalWavBytes(std::vector<int16_t>(11025, 0)));
    WriteBytes(File("dialogue_b.wav"), CanonicalWavBytes(std::vector<int16_t>(11025, 0)));
    // Both names share their first eight characters and would write DIALOGUE.LIP and DIALOGUE.ACM.
    // The message must name dialogue_a as the owner even with two jobs running, so which item
    // keeps the name may not depend on which finishes first.
    const test::TCliResult R = Run({"batch", Dir.string(), "--acm", "-j", "2"});
    EXPECT_EQ(R.Code, ExitFailure);
    EXPECT_THAT(R.Out, HasSubstr("1 done, 1 failed"));
    EXPECT_THAT(R.Err, HasSubstr(File("DIALOGUE.LIP") + " is also written for " + File("dialogue_a.wav")));
}

// ---- convert through the loader ----

TEST_F(GameFiles, ConvertMixesStereoDownAndGoesBothWays) {
    std::vector<double> Left(22050), Right(22050);
    for (size_t I = 1024; I < Left.size(); ++I) Left[I] = 0.5 * std::sin(0.05 * I);
    // Left only: the mono mix is half of it.
    std::vector<double> Interleaved;
    for (size_t I = 0; I < Left.size(); ++I) {
        Interleaved.push_back(Left[I]);
        Interleaved.push_back(Right[I]);
    }
    WriteBytes(File("st.wav"),
               test::WavBytes({.Channels = 2, .SampleRate = 22050}, test::EncodeSamples(Interleaved, 16)));
    // Step 1 keeps the encoding error small enough for the tight limit at the end; a coarser step
    // would need a wider one.
    ASSERT_EQ(Run({"convert", File("st.wav"), File("st.acm"), "--step", "1"}).Code, 0);
    ASSERT_EQ(Run({"convert", File("st.acm"), File("back.wav")}).Code, 0);
    const std::vector<int16_t> Back = CanonicalWavSamples(Dir / "back.wav");
    ASSERT_EQ(Back.size(), Left.size());
    double Worst = 0;
    // The expected peak is 0.5 for the channel, halved by the mix, times 32768, which gives 8192.
    // The factor (I >= 1024) is 0 during the quiet start, so noise there counts as error too.
    for (size_t I = 0; I < Back.size(); ++I)
        Worst = std::max(Worst, std::fabs(Back[I] - 8192.0 * std::sin(0.05 * I) * (I >= 1024)));
    EXPECT_LT(Worst, 20.0);  // half of the left channel, within the format's error at step 1
}

}  // namespace
