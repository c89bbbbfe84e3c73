// What a generation writes: all its files or none, never over its inputs or
// over each other.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/uAcmEncoder.h"
#include "base/Platform.h"
#include "engine/uGenerateJob.h"
#include "engine/uLipGenerator.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#endif

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using test::TBytes;
using test::TTempDir;
using ::testing::ElementsAre;

// A directory is listed in no particular order, so the names are sorted to suit ElementsAre.
// Capitals sort before small letters, which puts "V.ACM" ahead of "v.debug.txt". Subfolders are
// listed too.
std::vector<std::string> Names(const fs::path& Folder) {
    std::vector<std::string> Found;
    for (const auto& Entry : fs::directory_iterator(Folder)) Found.push_back(Entry.path().filename().string());
    std::sort(Found.begin(), Found.end());
    return Found;
}

// Genuine ACM speech from the encoder, for the case where the content of the recording decides the
// outcome.
TBytes AcmOf(double Seconds) { return TAcmEncoder(TAcmQuality{}).Encode(test::SpeechLike(22050, Seconds)).Bytes; }

TGenerateJob JobFor(const std::string& Input, const std::string& Output) {
    TGenerateJob Job;
    Job.Input = Input;
    Job.Output = Output;
    return Job;
}

// GoogleTest makes a new fixture object for each test, so no test sees another's files or engine
// options.
class GenerationOutputsTest : public ::testing::Test {
protected:
    // Starts from the engine's current options, so the other settings stay as they were.
    void SetAcm(bool WriteAcm) {
        TLipGenOptions Options = Engine.Options();
        Options.WriteAcm = WriteAcm;
        Engine.SetOptions(Options);
    }
    TTempDir Dir;
    TLipGenerator Engine;
};

TEST_F(GenerationOutputsTest, AnOutputThatIsTheRecordingIsRefusedHoweverItIsSpelled) {
    const TBytes Wav = test::SpeechWav(0.5);
    const std::string Input = Dir.Write("voice.wav", Wav);
    // The folder has to exist for the "sub/.." spelling to resolve on POSIX systems.
    fs::create_directories(Dir.Path() / "sub");
#ifndef _WIN32
    // The target is relative to the folder of the link, so it leads to the recording beside it.
    fs::create_symlink("voice.wav", Dir.Path() / "link.wav");
#endif
    std::vector<std::string> Spellings{(Dir.Path() / "." / "voice.wav").string(),
                                       (Dir.Path() / "sub" / ".." / "voice.wav").string()};
#ifndef _WIN32
    Spellings.push_back(Dir.File("link.wav"));
#else
    // Windows file names ignore case, so this is the recording again.
    Spellings.push_back(Dir.File("VOICE.WAV"));
#endif
    // The refusal and its wording must be the same whether or not an ACM is asked for.
    for (const bool WriteAcm : {false, true}) {
        SetAcm(WriteAcm);
        for (const std::string& Output : Spellings) {
            const TLipGenResult R = Engine.GenerateFromFile(Input, Output);
            EXPECT_FALSE(R.Success) << Output;
            // The message quotes both paths as the caller spelled them, not in a resolved form.
            EXPECT_EQ(R.ErrorMessage, "The LIP file \"" + Output + "\" would replace the recording \"" + Input +
                                          "\"; choose another output file");
            EXPECT_EQ(test::ReadBytes(Input), Wav);
        }
    }
    EXPECT_THAT(Names(Dir.Path()), ::testing::Contains("voice.wav"));
    // The ACM takes the LIP file's name in capitals, so "voice" would give this one. A refused run
    // may not leave it behind.
    EXPECT_FALSE(fs::exists(Dir.Path() / "VOICE.ACM"));
}

TEST_F(GenerationOutputsTest, ALipFileNamedAsItsAcmIsRefused) {
    const std::string Input = Dir.Write("v.wav", test::SpeechWav(0.5));
    SetAcm(true);
    // The name is already in capitals with the ACM's extension, so the LIP file and its ACM get
    // one and the same path.
    const std::string Output = Dir.File("OUT.ACM");
    const TLipGenResult R = Engine.GenerateFromFile(Input, Output);
    EXPECT_FALSE(R.Success);
    EXPECT_EQ(R.ErrorMessage, "The ACM file \"" + Output + "\" would replace the LIP file \"" + Output +
                                  "\"; choose another output file");
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("v.wav"));
}

// A WAV recording named as the ACM its LIP file asks for would be "copied" onto itself.
TEST_F(GenerationOutputsTest, AWavNamedAsItsOwnAcmIsRefusedAndAnAcmIsKept) {
    SetAcm(true);
    const TBytes Wav = test::SpeechWav(0.5);
    // WAV bytes under an ACM name: the refusal must come from the content, as the extension alone
    // would let it pass.
    const std::string Fake = Dir.Write("VOICE.ACM", Wav);
    const TLipGenResult R = Engine.GenerateFromFile(Fake, Dir.File("VOICE.LIP"));
    EXPECT_FALSE(R.Success);
    EXPECT_EQ(R.ErrorMessage, "The ACM file \"" + Dir.File("VOICE.ACM") + "\" would replace the recording \"" + Fake +
                                  "\", which is a WAV file, not ACM speech; give the recording the extension .wav or "
                                  "choose another output file");
    // A refused run names no ACM, so a caller cannot take the recording for a written output.
    EXPECT_EQ(R.AcmFile, "");
    EXPECT_EQ(test::ReadBytes(Fake), Wav);
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("VOICE.ACM"));

    // The same two paths again, now with real ACM content. The recording already is the ACM that
    // the LIP file needs, so the run succeeds, reports it as AcmFile and leaves its bytes alone.
    const TBytes Acm = AcmOf(0.5);
    test::WriteBytes(Fake, Acm);
    const TLipGenResult Kept = Engine.GenerateFromFile(Fake, Dir.File("VOICE.LIP"));
    EXPECT_TRUE(Kept.Success) << Kept.ErrorMessage;
    EXPECT_EQ(Kept.AcmFile, Dir.File("VOICE.ACM"));
    EXPECT_EQ(test::ReadBytes(Fake), Acm);
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("VOICE.ACM", "VOICE.LIP"));
}

TEST_F(GenerationOutputsTest, TheDebugReportIsTheWrittenFilesReport) {
    const std::string Input = Dir.Write("v.wav", test::SpeechWav(0.5));
    TGenerateJob Job = JobFor(Input, Dir.File("v.lip"));
    Job.DebugReport = true;
    const TLipGenResult R = RunGenerateJob(Engine, Job);
    ASSERT_TRUE(R.Success) << R.ErrorMessage;
    // A new engine reads the LIP file back from disk, so the report has to match what was written
    // and may not depend on state left in the generating engine.
    EXPECT_EQ(test::ReadText(Dir.File("v.debug.txt")), TLipGenerator().ExportDebugInfo(Dir.File("v.lip")));
}

// The job's files are replaced together: a debug report that cannot be written keeps the old pair.
TEST_F(GenerationOutputsTest, AReportThatCannotBeWrittenLeavesTheOldPair) {
    const std::string Input = Dir.Write("v.wav", test::SpeechWav(0.5));
    // The parentheses matter: 60 bytes of value 1 and 70 bytes of value 2. Length and content both
    // differ, so a swapped, cut or replaced file shows up in the comparisons below.
    const TBytes OldLip(60, 1), OldAcm(70, 2);
    Dir.Write("v.lip", OldLip);
    Dir.Write("V.ACM", OldAcm);
    // A folder that holds the report's name makes creating the file fail, whatever rights the test
    // runs with.
    fs::create_directories(Dir.Path() / "v.debug.txt");
    SetAcm(true);
    TGenerateJob Job = JobFor(Input, Dir.File("v.lip"));
    Job.DebugReport = true;
    const TLipGenResult R = RunGenerateJob(Engine, Job);
    EXPECT_FALSE(R.Success);
    // Only the start is compared, because the system's own reason follows and its wording varies.
    EXPECT_THAT(R.ErrorMessage, ::testing::StartsWith("Cannot create file \"" + Dir.File("v.debug.txt") + "\". "));
    EXPECT_EQ(test::ReadBytes(Dir.File("v.lip")), OldLip);
    EXPECT_EQ(test::ReadBytes(Dir.File("V.ACM")), OldAcm);
    // The exact list also catches temporary files left by the failed run. The "v.debug.txt" here
    // is the folder made above.
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("V.ACM", "v.debug.txt", "v.lip", "v.wav"));
}

TEST_F(GenerationOutputsTest, AJobsOutputsMayNotBeItsTextOrEachOther) {
    const std::string Input = Dir.Write("v.wav", test::SpeechWav(0.5));
    // The report is named after the LIP file, so for "v.lip" it would land on this text file.
    const std::string Text = Dir.Write("v.debug.txt", TBytes{'S', 's', 's'});
    TGenerateJob Job = JobFor(Input, Dir.File("v.lip"));
    Job.TextFile = Text;
    Job.DebugReport = true;
    const TLipGenResult R = RunGenerateJob(Engine, Job);
    EXPECT_FALSE(R.Success);
    EXPECT_EQ(R.ErrorMessage, "The debug report \"" + Text + "\" would replace the text file \"" + Text +
                                  "\"; choose another output file");
    // No "v.lip" either: the clash is found before any output is put in place.
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("v.debug.txt", "v.wav"));
}

TEST_F(GenerationOutputsTest, AJobAfterACancelWritesNothing) {
    const std::string Input = Dir.Write("v.wav", test::SpeechWav(0.5));
    SetAcm(true);
    TGenerateJob Job = JobFor(Input, Dir.File("v.lip"));
    Job.DebugReport = true;
    // The request is made through a free function and belongs to neither the engine nor the job.
    // It is cleared right after the run, ahead of the checks, so that it cannot stop a later test.
    RequestCancel();
    const TLipGenResult R = RunGenerateJob(Engine, Job);
    ClearCancel();
    EXPECT_FALSE(R.Success);
    EXPECT_TRUE(R.Interrupted);
    EXPECT_EQ(R.ErrorMessage, InterruptedMessage);
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("v.wav"));
}

#ifndef _WIN32
// A file size limit refuses the ACM (thousands of bytes) as a full disk
// would, while the LIP file (a few hundred) fits.
TEST_F(GenerationOutputsTest, AnAcmThatCannotBeWrittenLeavesTheOldLipAndAcm) {
    const std::string Input = Dir.Write("v.wav", test::SpeechWav(1.0));
    const TBytes OldLip(60, 1), OldAcm(70, 2);
    Dir.Write("v.lip", OldLip);
    Dir.Write("V.ACM", OldAcm);
    SetAcm(true);
    TLipGenResult R;
    {
        // Going over the limit raises SIGXFSZ, which by default ends the process. When it is
        // ignored, the write fails with EFBIG instead and the engine can report it.
        const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Old{};
        getrlimit(RLIMIT_FSIZE, &Old);
        rlimit Limit = Old;
        // Only the soft limit is lowered. The hard limit stays, since an ordinary process could
        // not raise it again afterwards.
        Limit.rlim_cur = 2000;
        setrlimit(RLIMIT_FSIZE, &Limit);
        R = Engine.GenerateFromFile(Input, Dir.File("v.lip"));
        // The limit goes back before the signal handler, and both before the checks, so no other
        // write of the test program can hit the limit or be killed by it.
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }
    EXPECT_FALSE(R.Success);
    EXPECT_EQ(R.ErrorMessage, "Cannot write file \"" + Dir.File("V.ACM") + "\". " + std::strerror(EFBIG));
    EXPECT_EQ(R.AcmFile, "");
    EXPECT_EQ(test::ReadBytes(Dir.File("v.lip")), OldLip);
    EXPECT_EQ(test::ReadBytes(Dir.File("V.ACM")), OldAcm);
    // Exactly the three files from before the run, with no partly written one beside them.
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("V.ACM", "v.lip", "v.wav"));
}
#endif

}  // namespace
}  // namespace quorvane
