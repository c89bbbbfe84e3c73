// Runs the built quorvane-cli against what saving meets outside a tidy
// folder: a full disk, devices, links, long names, outputs that are inputs,
// and Ctrl+C in the middle of a batch.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "audio/uAcmEncoder.h"
#include "audio/uRecordingReader.h"
#include "support/LipBytes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Starts the command-line tool as a separate process and compares its exit code, both output
// streams and the files left behind with exact expectations. The fixture works with two temporary
// folders: the tool runs on files in Dir, while its streams are caught in Capture, so that a
// listing of Dir shows a leftover file at once. Most runs go through a shell command built from
// quoted pieces, and Finish turns the exit status and the caught files into a TRun. The full-disk
// cases wrap that command in a private mount namespace, and the Ctrl+C case spawns the tool
// directly to have its process id. The tests are left out on Windows.
extern char** environ;

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using test::TBytes;
using test::TTempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

#ifndef _WIN32

// Code stays -1 unless the process exited by itself, so a death by signal cannot be mistaken for
// an exit code a test expects.
struct TRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

// Waits until a thread of Pid blocks in opening a FIFO for writing (its reader
// has not come yet); false when /proc does not tell within a while.
bool WaitForFifoWriter(pid_t Pid) {
    // There is one folder per thread here. The file may be written by a worker thread, so looking
    // at the main thread alone could miss the wait.
    const fs::path Tasks = fs::path("/proc") / std::to_string(Pid) / "task";
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < Deadline) {
        std::error_code Ec;
        // With an error code, a missing /proc or a process that has already gone gives an empty
        // loop and sets Ec, where the plain form would throw.
        for (const fs::directory_entry& Task : fs::directory_iterator(Tasks, Ec)) {
            std::ifstream Wchan(Task.path() / "wchan");
            std::string Where;
            // wchan names the kernel function a thread sleeps in. wait_for_partner is called from
            // fifo_open, so either name may show up for the same wait. An empty or different value
            // only means another round of polling.
            if ((Wchan >> Where) && (Where == "wait_for_partner" || Where == "fifo_open")) return true;
        }
        if (Ec) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. The result
// can be quoted again, which RunFull needs when it passes a whole script of quoted words to sh -c.
std::string Quote(const std::string& Arg) {
    std::string Q = "'";
    for (const char C : Arg) Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Q + "'";
}

// Adds no folder change or redirection; callers put those around it. They change to Dir first, so
// the path in QUORVANE_CLI must still lead to the tool from there.
std::string ToolCommand(const std::vector<std::string>& Args) {
    std::string Command = Quote(QUORVANE_CLI);
    for (const std::string& A : Args) Command += " " + Quote(A);
    return Command;
}

// Directory order is unspecified, hence the sort. It goes by byte value, so capitals come first:
// VOICE.ACM stands before hak101.wav in the expected lists. Folders and hidden files are listed
// too.
std::vector<std::string> Names(const fs::path& Folder) {
    std::vector<std::string> Found;
    for (const auto& Entry : fs::directory_iterator(Folder)) Found.push_back(Entry.path().filename().string());
    std::sort(Found.begin(), Found.end());
    return Found;
}

class CliSavingTest : public ::testing::Test {
protected:
    // Runs the tool in the test's folder.
    TRun Run(const std::vector<std::string>& Args) {
        // The tool starts inside Dir so that messages show the short relative names the tests pass
        // in. LC_ALL=C keeps system error texts in English, and the empty standard input keeps the
        // tool from waiting on a terminal.
        const std::string Command = "cd " + Quote(Dir.Path().string()) + " && LC_ALL=C " + ToolCommand(Args) + " >" +
                                    Quote(Capture.File("out")) + " 2>" + Quote(Capture.File("err")) + " </dev/null";
        return Finish(std::system(Command.c_str()));
    }
    // Takes a wait status, from std::system or from waitpid, not a plain exit code. Call it only
    // once the process has ended, as it reads the caught streams from their files.
    TRun Finish(int Status) {
        TRun R;
        R.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        R.Out = test::ReadText(Capture.File("out"));
        R.Err = test::ReadText(Capture.File("err"));
        return R;
    }
    std::string Voice(const std::string& Name = "voice.wav", double Seconds = 1.0) {
        return Dir.Write(Name, test::SpeechWav(Seconds));
    }

    // Keep helper files out of Dir: several tests compare its complete listing, and anything extra
    // there fails them. Streams and notes of the scripts belong in Capture.
    TTempDir Dir;
    TTempDir Capture;
};

// ---- A full disk ----

// The tool on a tmpfs that is full, in a private mount namespace (nothing
// outside sees the mount). Needs root and unshare; CI (CI=true) must have them.
class FullDiskTest : public CliSavingTest {
protected:
    void SetUp() override {
        // Only the exact value true counts; CI=1 still lets the cases be skipped.
        const bool MustRun = std::getenv("CI") && std::string(std::getenv("CI")) == "true";
        std::string Why;
        // Tries a real tmpfs mount, since root in a container may be refused it even where unshare
        // exists. The trial mount lies over Capture only inside the namespace and goes away with
        // that shell.
        if (geteuid() != 0)
            Why = "not root";
        else if (std::system(("unshare -m sh -c " +
                              Quote("mount -t tmpfs -o size=64k tmpfs " + Quote(Capture.Path().string())) +
                              " 2>/dev/null")
                                 .c_str()) != 0)
            Why = "unshare or mount refused";
        if (Why.empty()) return;
        // A fatal failure in SetUp keeps the test body from running, just as a skip does, so
        // RunFull is not reached without the mount.
        if (MustRun) FAIL() << "the full-disk cases cannot run (" << Why << "), and CI must run them";
        GTEST_SKIP() << "the full-disk cases need root and unshare: " << Why;
    }

    // Runs the tool in Dir with Dir/full a full tmpfs holding Old (name -> bytes);
    // answers the run, what full/ then holds and whether each old file is unchanged.
    struct TFullRun {
        TRun Run;
        // Comes from ls -A, which includes dot files, so a hidden temporary file would be seen as
        // well.
        std::vector<std::string> Listing;
        std::vector<std::string> Unchanged;
    };
    // Builds one shell script that mounts, fills, runs the tool and inspects the result. All of it
    // must happen in the same unshare call, because the tmpfs exists only in that namespace and is
    // gone when the script ends. Results therefore come back through files in Capture.
    TFullRun RunFull(const std::vector<std::string>& Args, const std::vector<std::pair<std::string, TBytes>>& Old) {
        // The originals stay on the ordinary disk, as the source for cp and later as the reference
        // for cmp.
        const fs::path Saved = Dir.Path() / "saved";
        fs::create_directories(Saved);
        fs::create_directories(Dir.Path() / "full");
        std::string Script = "mount -t tmpfs -o size=64k tmpfs full && ";
        for (const auto& [Name, Bytes] : Old) {
            test::WriteBytes(Saved / Name, Bytes);
            Script += "cp " + Quote("saved/" + Name) + " " + Quote("full/" + Name) + " && ";
        }
        // The old files are already in place when the filler takes the remaining space. cat ends
        // with an error once the disk is full, so true lets the chain go on. The tool's exit code
        // goes to a file, since the script's own status comes from later commands. The filler is
        // removed before the listing so that it does not appear there.
        Script += "(cat /dev/zero > full/filler 2>/dev/null; true) && (LC_ALL=C " + ToolCommand(Args) + " >" +
                  Quote(Capture.File("out")) + " 2>" + Quote(Capture.File("err")) + " </dev/null; echo $? >" +
                  Quote(Capture.File("code")) + "); rm full/filler; ls -A full >" + Quote(Capture.File("listing"));
        for (const auto& [Name, Bytes] : Old)
            Script += "; cmp -s " + Quote("saved/" + Name) + " " + Quote("full/" + Name) + " && echo " + Quote(Name) +
                      " >>" + Quote(Capture.File("unchanged"));
        const std::string Command = "cd " + Quote(Dir.Path().string()) + " && unshare -m sh -c " + Quote(Script);
        // The script's status is that of its last command. With old files given, that is the cmp
        // and echo for the last one, so a change to that file fails here too.
        EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
        TFullRun R;
        R.Run.Code = std::atoi(test::ReadText(Capture.File("code")).c_str());
        R.Run.Out = test::ReadText(Capture.File("out"));
        R.Run.Err = test::ReadText(Capture.File("err"));
        std::istringstream Lines(test::ReadText(Capture.File("listing")));
        for (std::string L; std::getline(Lines, L);) R.Listing.push_back(L);
        std::istringstream Kept(test::ReadText(Capture.File("unchanged")));
        for (std::string L; std::getline(Kept, L);) R.Unchanged.push_back(L);
        // The script appends to this file, so names left from one run would count as unchanged in
        // the next run of the same test. The other files are overwritten each time.
        fs::remove(Capture.File("unchanged"));
        return R;
    }
};

TEST_F(FullDiskTest, EveryOutputOnAFullDiskFailsNamingItAndKeepsTheOldFile) {
    const std::string Wav = Voice("voice.wav", 2.0);
    const TBytes Acm = TAcmEncoder(TAcmQuality{}).Encode(test::SpeechLike(22050, 2.0)).Bytes;
    Dir.Write("voice.acm", Acm);
    Dir.Write("voice.lip", test::RealGameLip());
    // Filler text that no output of the tool would match, in two lengths, so that a partial write,
    // a truncation or a swap of the two files shows in cmp.
    const TBytes OldA(3000, 'a'), OldB(2000, 'b');
    // The system's text for ENOSPC; it matches because RunFull runs the tool under LC_ALL=C.
    const std::string Full = "No space left on device";
    struct TCase {
        std::vector<std::string> Args;
        std::vector<std::pair<std::string, TBytes>> Old;
        std::string Err;
    } const Cases[] = {
        {{"convert", "voice.wav", "full/OUT.ACM"},
         {{"OUT.ACM", OldA}},
         "error: Cannot write file \"full/OUT.ACM\". " + Full + "\n"},
        {{"convert", "voice.acm", "full/out.wav"},
         {{"out.wav", OldA}},
         "error: Cannot write file \"full/out.wav\". " + Full + "\n"},
        {{"generate", "voice.wav", "-o", "full/v.lip"},
         {{"v.lip", OldA}},
         "error: Cannot write file \"full/v.lip\". " + Full + "\n"},
        {{"generate", "voice.wav", "-o", "full/v.lip", "--acm"},
         {{"v.lip", OldA}, {"V.ACM", OldB}},
         "error: Cannot write file \"full/v.lip\". " + Full + "\n"},
        {{"export", "--json", "voice.lip", "-o", "full/v.json"},
         {{"v.json", OldA}},
         "error: Cannot write file \"full/v.json\". " + Full + "\n"},
    };
    for (const TCase& C : Cases) {
        // Each call mounts a new tmpfs, so no case sees what an earlier one left in full/.
        const TFullRun R = RunFull(C.Args, C.Old);
        EXPECT_EQ(R.Run.Code, 1) << C.Args[0] << " " << C.Args.back();
        EXPECT_EQ(R.Run.Err, C.Err);
        EXPECT_EQ(R.Run.Out, "");
        // Old is in the order of the case, the listing in the order of ls. For the --acm case,
        // v.lip and V.ACM become V.ACM, v.lip before comparing.
        std::vector<std::string> OldNames;
        for (const auto& [Name, Bytes] : C.Old) OldNames.push_back(Name);
        std::sort(OldNames.begin(), OldNames.end());
        EXPECT_EQ(R.Listing, OldNames) << "no temporary file left";
        std::vector<std::string> Kept = R.Unchanged;
        std::sort(Kept.begin(), Kept.end());
        EXPECT_EQ(Kept, OldNames) << "the old files byte for byte";
    }
    // A batch's report on a full disk.
    const TFullRun Report = RunFull({"batch", "voice.wav", "--report", "full/report.json"}, {{"report.json", OldA}});
    EXPECT_EQ(Report.Run.Code, 1);
    // Only the end is compared, because the batch prints other lines first. The leading line break
    // requires the error to start on a line of its own after them.
    EXPECT_THAT(Report.Run.Err, ::testing::EndsWith("\nerror: Cannot write file \"full/report.json\". " + Full + "\n"));
    EXPECT_THAT(Report.Unchanged, ElementsAre("report.json"));
}

// ---- Devices, links, long names ----

// Root runs the tool over a /dev of its own in a private mount namespace: a
// saving fault must not turn the machine's /dev/null into a file. Others
// cannot replace the nodes of /dev and use it as it is.
TEST_F(CliSavingTest, DevicesAreWrittenIntoAndLinksThrough) {
    Dir.Write("voice.lip", test::RealGameLip());
    // Without -o the JSON goes to standard output, which gives the reference text for the device
    // and link cases below.
    const TRun Json = Run({"export", "--json", "voice.lip"});
    ASSERT_EQ(Json.Code, 0) << Json.Err;
    const bool Private = geteuid() == 0 && std::system("unshare -m true 2>/dev/null") == 0;
    for (const char* Device : {"/dev/null", "/dev/stdout"}) {
        const std::string Tool = "cd " + Quote(Dir.Path().string()) + " && " +
                                 ToolCommand({"export", "--json", "voice.lip", "-o", Device}) + " >" +
                                 Quote(Capture.File("out")) + " 2>" + Quote(Capture.File("err")) + " </dev/null";
        // The check runs in the same shell as the tool, because a private /dev can be seen only
        // there. The tool's exit code is saved first and handed on by exit, or the check would
        // hide it.
        const std::string Kind = "; code=$?; if [ -c /dev/null ] && [ -L /dev/stdout ]; then echo kept; fi >" +
                                 Quote(Capture.File("kind")) + "; exit $code";
        // The private /dev starts empty, so the null device (character device 1, 3) and the stream
        // links are made before the tool runs; its own command line already reads from /dev/null.
        const std::string Command =
            Private ? "unshare -m sh -c " +
                          Quote(
                              "mount -t tmpfs tmpfs /dev && mknod -m 666 /dev/null c 1 3 && ln -s /proc/self/fd/1 "
                              "/dev/stdout && ln -s /proc/self/fd/2 /dev/stderr && " +
                              Tool + Kind)
                    : Tool + Kind;
        const TRun R = Finish(std::system(Command.c_str()));
        EXPECT_EQ(R.Code, 0) << Device << ": " << R.Err;
        // With /dev/stdout, the JSON and the closing message land in the same caught file, so the
        // message must follow the whole JSON and neither may overwrite the other.
        EXPECT_EQ(R.Out, std::string(Device) == "/dev/null" ? "JSON exported to: /dev/null\n"
                                                            : Json.Out + "JSON exported to: /dev/stdout\n");
        EXPECT_EQ(test::ReadText(Capture.File("kind")), "kept\n") << Device << " was replaced";
    }

    fs::create_directories(Dir.Path() / "real");
    Dir.Write("real/v.json", TBytes{'o', 'l', 'd'});
    // The target is relative to the folder of the link, so it leads to Dir/real/v.json.
    fs::create_symlink("real/v.json", Dir.Path() / "link.json");
    const TRun Link = Run({"export", "--json", "voice.lip", "-o", "link.json"});
    EXPECT_EQ(Link.Code, 0) << Link.Err;
    EXPECT_TRUE(fs::is_symlink(Dir.Path() / "link.json"));
    EXPECT_EQ(test::ReadText(Dir.Path() / "real" / "v.json"), Json.Out);
}

TEST_F(CliSavingTest, OutputNamesOf250CharactersAreWritten) {
    Voice();
    // 246 characters plus .lip make 250. Common file systems allow 255 bytes, so a temporary name
    // that adds more than five to the output's name could not be created.
    const std::string Long = std::string(246, 'v') + ".lip";
    const TRun R = Run({"generate", "voice.wav", "-o", Long});
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_TRUE(fs::is_regular_file(Dir.Path() / Long));
    const std::string LongAcm = std::string(246, 'v') + ".acm";
    const TRun Convert = Run({"convert", "voice.wav", LongAcm});
    EXPECT_EQ(Convert.Code, 0) << Convert.Err;
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("voice.wav", LongAcm, Long));
}

// ---- Outputs that are inputs ----

TEST_F(CliSavingTest, AnOutputThatIsAnInputOrAnotherOutputIsRefusedBeforeAnythingIsWritten) {
    const TBytes Wav = test::SpeechWav(1.0);
    Dir.Write("hak101.wav", Wav);
    Dir.Write("VOICE.ACM", Wav);  // a WAV file with the ACM's name
    fs::create_symlink("hak101.wav", Dir.Path() / "link.wav");
    Dir.Write("same.tsv", TBytes{'h', 'a', 'k', '1', '0', '1', '.', 'w', 'a', 'v', '\t', '.',
                                 '/', 'h', 'a', 'k', '1', '0', '1', '.', 'w', 'a', 'v',  '\n'});
    const std::string Replace = " would replace the recording \"";
    // The cases reach the same file by another spelling, by a link, or by the derived ACM name:
    // the capitalised stem with .ACM, so that -o OUT.ACM with --acm gives both outputs one name.
    // Comparing the names as typed would miss most of these.
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    } const Cases[] = {
        {{"generate", "hak101.wav", "-o", "./hak101.wav"},
         "error: The LIP file \"./hak101.wav\"" + Replace + "hak101.wav\"; choose another output file\n"},
        {{"generate", "hak101.wav", "-o", "link.wav"},
         "error: The LIP file \"link.wav\"" + Replace + "hak101.wav\"; choose another output file\n"},
        {{"generate", "hak101.wav", "-o", "OUT.ACM", "--acm"},
         "error: The ACM file \"OUT.ACM\" would replace the LIP file \"OUT.ACM\"; choose another output file\n"},
        {{"generate", "VOICE.ACM", "--acm"},
         "error: The ACM file \"VOICE.ACM\"" + Replace +
             "VOICE.ACM\", which is a WAV file, not ACM speech; give the recording the extension .wav or choose "
             "another output file\n"},
        {{"convert", "hak101.wav", "link.acm"},
         "error: The ACM file \"link.acm\"" + Replace + "hak101.wav\"; choose another output file\n"},
        {{"export", "--json", "voice.lip", "-o", "./voice.lip"},
         "error: The JSON file \"./voice.lip\" would replace the LIP file \"voice.lip\"; choose another output "
         "file\n"},
    };
    fs::create_symlink("hak101.wav", Dir.Path() / "link.acm");
    const TBytes Lip = test::RealGameLip();
    Dir.Write("voice.lip", Lip);
    // The cases share one folder that is not reset, so the bytes and the full listing are checked
    // after each; a stray file from one case would also fail those after it.
    for (const TCase& C : Cases) {
        const TRun R = Run(C.Args);
        EXPECT_EQ(R.Code, 1) << C.Args[1] << " " << C.Args[3];
        EXPECT_EQ(R.Err, C.Err);
        EXPECT_EQ(R.Out, "");
        EXPECT_EQ(test::ReadBytes(Dir.File("hak101.wav")), Wav);
        EXPECT_EQ(test::ReadBytes(Dir.File("VOICE.ACM")), Wav);
        EXPECT_EQ(test::ReadBytes(Dir.File("voice.lip")), Lip);
        EXPECT_THAT(Names(Dir.Path()),
                    ElementsAre("VOICE.ACM", "hak101.wav", "link.acm", "link.wav", "same.tsv", "voice.lip"));
    }
    // The list names hak101.wav as input and ./hak101.wav as output. In a batch the refusal is
    // reported as a failed item instead of an error line, still with exit code 1.
    const TRun List = Run({"batch", "same.tsv"});
    EXPECT_EQ(List.Code, 1);
    EXPECT_EQ(List.Err, "[1/1] FAILED hak101.wav: The LIP file \"./hak101.wav\"" + Replace +
                            "hak101.wav\"; choose another output file\n");
    EXPECT_EQ(test::ReadBytes(Dir.File("hak101.wav")), Wav);
}

TEST_F(CliSavingTest, ABatchListWritingOneFileTwiceKeepsTheFirstOnAnyWorkerCount) {
    Voice("a.wav");
    // A shorter recording than a.wav, so that its LIP data can be told from the first item's.
    Dir.Write("b.wav", test::SpeechWav(0.5, 22050, 7));
    const std::string List = "a.wav\tout.lip\nb.wav\tout.lip\n";
    Dir.Write("list.tsv", TBytes(List.begin(), List.end()));
    fs::create_directories(Dir.Path() / "expected");
    ASSERT_EQ(Run({"generate", "a.wav", "-o", "expected/out.lip"}).Code, 0);
    for (const char* Jobs : {"1", "2"}) {
        // Without this the second round could pass on the file the first round wrote.
        fs::remove(Dir.File("out.lip"));
        const TRun R = Run({"batch", "list.tsv", "-j", Jobs});
        EXPECT_EQ(R.Code, 1) << Jobs;
        EXPECT_THAT(R.Out, StartsWith("Batch complete: 1 done, 1 failed, "));
        // Starts after the item counter, whose value is left open here because two workers may
        // finish in either order.
        EXPECT_THAT(R.Err,
                    HasSubstr("] FAILED b.wav: out.lip is also written for a.wav; give the outputs different names\n"));
        EXPECT_EQ(test::ReadBytes(Dir.File("out.lip")), test::ReadBytes(Dir.File("expected/out.lip")));
    }
}

// ---- Ctrl+C ----

// The first item's LIP file goes into a pipe, which holds the batch in that
// item's last step until the test reads it; Ctrl+C arrives there.
TEST_F(CliSavingTest, CtrlCInABatchFinishesTheRunningItemAndStartsNoOther) {
    Voice("a.wav");
    Voice("b.wav");
    Voice("c.wav");
    ASSERT_EQ(::mkfifo(Dir.File("a.lip").c_str(), 0600), 0);
    fs::create_hard_link(Dir.File("a.lip"), Capture.File("pipe"));  // the pipe, whatever takes its name
    const std::string List = "a.wav\ta.lip\nb.wav\tb.lip\nc.wav\tc.lip\n";
    Dir.Write("list.tsv", TBytes(List.begin(), List.end()));
    fs::create_directories(Dir.Path() / "expected");
    ASSERT_EQ(Run({"generate", "a.wav", "-o", "expected/a.lip", "--acm"}).Code, 0);

    // Spawned directly and not through a shell, so that Pid is the tool itself and SIGINT reaches
    // it alone. The streams go to the same Capture files Finish reads.
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, Capture.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&Actions, 2, Capture.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A full path, because the spawned tool keeps the test program's working folder. The names
    // inside the list are relative, and the test counts on their being looked up beside the list.
    const std::string ListPath = Dir.File("list.tsv");
    // One worker, so that item 1 held at the pipe also holds back items 2 and 3.
    std::vector<std::string> Args{QUORVANE_CLI, "batch", ListPath, "-j", "1", "--acm"};
    std::vector<char*> Argv;
    // The pointers lead into the strings of Args, which must stay unchanged until the spawn; the
    // null entry ends the array.
    for (std::string& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    pid_t Pid = 0;
    ASSERT_EQ(posix_spawn(&Pid, QUORVANE_CLI, &Actions, nullptr, Argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&Actions);

    // A tool that never opens the pipe (one that replaces it by a file) would
    // leave the test waiting: after long enough the test opens it itself.
    std::mutex Lock;
    std::condition_variable Opened;
    bool Done = false;
    std::thread Watchdog([&] {
        std::unique_lock Wait(Lock);
        // The predicate covers a Done set before the wait began as well as a wake-up without
        // cause. It returns true as soon as the test has its pipe, and the tool is then left
        // alone.
        if (Opened.wait_for(Wait, std::chrono::minutes(2), [&] { return Done; })) return;
        ::kill(Pid, SIGKILL);
        // Opening a FIFO for writing without blocking works only when a reader is there and
        // otherwise fails at once, so the watchdog cannot hang. Success releases the test's own
        // open below, and closing gives it end of file.
        const int Unblock = ::open(Capture.File("pipe").c_str(), O_WRONLY | O_NONBLOCK);
        if (Unblock >= 0) ::close(Unblock);
    });
    // Ctrl+C while item 1 waits to write a.lip, so that a loaded machine cannot
    // let item 2 start first. Where the kernel does not say what a thread waits
    // on, it comes right after item 1 got its reader.
    const bool Waiting = WaitForFifoWriter(Pid);
    if (Waiting) ::kill(Pid, SIGINT);
    // Opens once the tool opens the pipe to write a.lip: item 1 is committing.
    const int Pipe = ::open(Dir.File("a.lip").c_str(), O_RDONLY);
    {
        // Done is shared with the watchdog, so it changes only under the lock; otherwise the
        // notification could fall between its check and its sleep.
        const std::lock_guard Hold(Lock);
        Done = true;
    }
    Opened.notify_one();
    // Must come before the next assertion: a failed ASSERT returns from the test, and destroying a
    // thread that was not joined ends the whole program.
    Watchdog.join();
    ASSERT_GE(Pipe, 0);
    if (!Waiting) ::kill(Pid, SIGINT);
    TBytes Lip;
    uint8_t Buffer[4096];
    // Reads until the write end is closed. This has to happen before waitpid, because a pipe holds
    // a limited amount and a tool with more to write would wait for the reader while the test
    // waited for the tool.
    for (ssize_t Got; (Got = ::read(Pipe, Buffer, sizeof Buffer)) > 0;) Lip.insert(Lip.end(), Buffer, Buffer + Got);
    ::close(Pipe);
    int Status = 0;
    ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
    const TRun R = Finish(Status);

    // 128 plus 2, the number of SIGINT. The tool has to exit with it by itself; if the signal
    // killed it, Finish would give -1.
    EXPECT_EQ(R.Code, 130) << R.Err;
    EXPECT_THAT(R.Err, HasSubstr("Interrupted: 1 of 3 items done; no other file was written\n"));
    // The summary that begins with Batch complete goes to standard output, so an interrupted batch
    // must not print it.
    EXPECT_EQ(R.Out, "");
    // The LIP bytes come from what was read out of the pipe, as a.lip in Dir is still the pipe;
    // the ACM is an ordinary file and is compared on disk.
    EXPECT_EQ(Lip, test::ReadBytes(Dir.File("expected/a.lip")));
    EXPECT_EQ(test::ReadBytes(Dir.File("A.ACM")), test::ReadBytes(Dir.File("expected/A.ACM")));
    // The running item is whole (its ACM beside it); the others wrote nothing, and no temporary file stayed.
    EXPECT_THAT(Names(Dir.Path()), ElementsAre("A.ACM", "a.lip", "a.wav", "b.wav", "c.wav", "expected", "list.tsv"));
}

#endif

}  // namespace
}  // namespace quorvane
