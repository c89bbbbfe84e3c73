// Long recordings in bounded memory: runs `quorvane-cli generate` on a
// 13-minute recording beside the floor program (read the file, run the
// envelope once), the aligned mode on it with its text, and a batch of voice
// lines on one and on two workers. Targets: the standard mode's peak memory at
// most 2x the WAV file and its time (CPU) at most 1.3x the floor; the aligned
// mode's peak memory at most 8x the WAV file; two workers at least 1.8x as fast
// as one (wall time: give it a quiet machine with two free cores). Exits 1
// when one is missed.
// bench_long_recording [runs]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"
#include "support/WavBytes.h"

namespace {

using quorvane::test::SpeechWav;
using quorvane::test::TTempDir;

struct TRun {
    double Seconds = 0;     // wall time
    double CpuSeconds = 0;  // user and system time: what the work costs, however busy the machine is
    double PeakMiB = 0;
};

double SecondsOf(const timeval& T) { return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_usec) / 1e6; }

// One run of a program: wall time and the child's peak resident memory.
TRun RunOnce(const std::vector<std::string>& Args) {
    std::fflush(stdout);
    const auto Start = std::chrono::steady_clock::now();
    const pid_t Child = fork();
    if (Child == 0) {
        std::vector<char*> Argv;
        for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(Argv[0], Argv.data());
        _exit(127);
    }
    int Status = 0;
    rusage Usage{};
    wait4(Child, &Status, 0, &Usage);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        std::fprintf(stderr, "failed: %s\n", Args.front().c_str());
        std::exit(2);
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(),
            SecondsOf(Usage.ru_utime) + SecondsOf(Usage.ru_stime), static_cast<double>(Usage.ru_maxrss) / 1024.0};
}

void KeepBest(TRun& B, const TRun& R) {
    B.Seconds = std::min(B.Seconds, R.Seconds);
    B.CpuSeconds = std::min(B.CpuSeconds, R.CpuSeconds);
    B.PeakMiB = std::min(B.PeakMiB, R.PeakMiB);
}

constexpr TRun NoRunYet{1e30, 1e30, 1e30};

// The best of several runs: the machine's other work only ever adds.
TRun Best(const std::vector<std::string>& Args, int Runs) {
    TRun B = NoRunYet;
    for (int I = 0; I < Runs; ++I) KeepBest(B, RunOnce(Args));
    return B;
}

// Both programs in turns, each run from the same start (Prepare), so a busy
// spell of the machine or a warmer file cache favours neither.
std::pair<TRun, TRun> BestInTurns(const std::vector<std::string>& A, const std::vector<std::string>& B, int Runs,
                                  const std::function<void()>& Prepare) {
    TRun BestA = NoRunYet, BestB = NoRunYet;
    for (int I = 0; I < Runs; ++I) {
        Prepare();
        KeepBest(BestA, RunOnce(A));
        Prepare();
        KeepBest(BestB, RunOnce(B));
    }
    return {BestA, BestB};
}

// A batch of new lines writes new LIP files. Replacing old ones also measures
// the file system: ext4 mounted with "discard" waits for the disk when it
// frees the replaced file's blocks.
void RemoveLipFiles(const std::filesystem::path& Folder) {
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
        if (Entry.path().extension() == ".lip") std::filesystem::remove(Entry.path());
}

// The machine's load over the last minute: two workers only beat one when a
// second core is free.
// Answers the last minute's load.
double PrintLoad(const char* When) {
    double Load[3] = {0, 0, 0};
    if (getloadavg(Load, 3) > 0) std::printf("load average %s: %.2f %.2f %.2f\n", When, Load[0], Load[1], Load[2]);
    return Load[0];
}

bool Report(const char* What, double Value, double Limit, bool AtMost) {
    const bool Ok = AtMost ? Value <= Limit : Value >= Limit;
    std::printf("%-44s %8.2f  (target %s %.2f)  %s\n", What, Value, AtMost ? "<=" : ">=", Limit, Ok ? "ok" : "MISSED");
    return Ok;
}

}  // namespace

// Long enough (over an hour of speech) that thread start and the folder scan do not decide the speed-up.
constexpr int LineCount = 1000;

int main(int Argc, char** Argv) {
    const int Runs = Argc > 1 ? std::max(1, std::atoi(Argv[1])) : 3;
    TTempDir Dir;
    std::printf("making a 13-minute recording and %d five-second voice lines...\n", LineCount);
    const std::string Long = Dir.Write("long.wav", SpeechWav(13 * 60.0, 22050, 7));
    const double WavMiB = static_cast<double>(std::filesystem::file_size(Long)) / (1024 * 1024);
    std::filesystem::create_directories(Dir.Path() / "lines");
    for (int I = 0; I < LineCount; ++I)
        quorvane::test::WriteBytes(Dir.Path() / "lines" / ("line" + std::to_string(I) + ".wav"),
                                   SpeechWav(5.0, 22050, static_cast<uint32_t>(I)));

    // About 150 words a minute, as a line of dialogue is spoken.
    const std::string Line =
        "War never changes. The end of the world occurred pretty much as we had predicted: too many humans, "
        "not enough space or resources to go around. Where's the water chip? I'll think about it, stranger. ";
    std::string Text;
    for (int Words = 0; Words < 150 * 13; Words += static_cast<int>(std::count(Line.begin(), Line.end(), ' ')))
        Text += Line;
    const std::string TextFile = Dir.Write("long.txt", std::vector<uint8_t>(Text.begin(), Text.end()));

    PrintLoad("before");
    const TRun Floor = Best({QUORVANE_FLOOR, Long}, Runs);
    const TRun Generate = Best({QUORVANE_CLI, "generate", Long, "-o", Dir.File("long.lip")}, Runs);
    const TRun Aligned = Best(
        {QUORVANE_CLI, "generate", Long, "--mode", "aligned", "--text-file", TextFile, "-o", Dir.File("aligned.lip")},
        Runs);
    const std::string Lines = (Dir.Path() / "lines").string();
    // Once untimed, so both worker counts find the lines in the file cache.
    RunOnce({QUORVANE_CLI, "batch", "-j", "2", Lines});
    const auto [One, Two] =
        BestInTurns({QUORVANE_CLI, "batch", "-j", "1", Lines}, {QUORVANE_CLI, "batch", "-j", "2", Lines},
                    std::max(Runs, 5), [&] { RemoveLipFiles(Dir.Path() / "lines"); });

    std::printf(
        "WAV file %.1f MiB\nfloor:    %.3f s wall, %.3f s CPU, %.1f MiB\ngenerate: %.3f s wall, %.3f s CPU, %.1f MiB\n",
        WavMiB, Floor.Seconds, Floor.CpuSeconds, Floor.PeakMiB, Generate.Seconds, Generate.CpuSeconds,
        Generate.PeakMiB);
    std::printf("generate --mode aligned, with text: %.3f s wall, %.3f s CPU, %.1f MiB\n", Aligned.Seconds,
                Aligned.CpuSeconds, Aligned.PeakMiB);
    std::printf("batch of %d lines: 1 worker %.3f s wall (%.3f s CPU), 2 workers %.3f s wall (%.3f s CPU)\n", LineCount,
                One.Seconds, One.CpuSeconds, Two.Seconds, Two.CpuSeconds);
    const double LoadAfter = PrintLoad("after");
    bool Ok = Report("generate: peak memory / WAV file size", Generate.PeakMiB / WavMiB, 2.0, true);
    Ok = Report("generate: CPU time / floor CPU time", Generate.CpuSeconds / Floor.CpuSeconds, 1.3, true) && Ok;
    std::printf("%-44s %8.2f  (for information: wall time counts the machine's other work)\n",
                "generate: wall time / floor wall time", Generate.Seconds / Floor.Seconds);
    Ok = Report("aligned: peak memory / WAV file size", Aligned.PeakMiB / WavMiB, 8.0, true) && Ok;
    std::printf("%-44s %8.2f  (for information)\n", "aligned: CPU time / standard CPU time",
                Aligned.CpuSeconds / Generate.CpuSeconds);
    Ok = Report("batch: 1 worker time / 2 workers time", One.Seconds / Two.Seconds, 1.8, false) && Ok;
    // Two workers doing the same work should cost about the same CPU time as
    // one; much more points at contention between them rather than a busy machine.
    std::printf("%-44s %8.2f  (for information: near 1 when the workers do not contend)\n",
                "batch: 2 workers CPU time / 1 worker CPU time", Two.CpuSeconds / One.CpuSeconds);
    const long Cores = sysconf(_SC_NPROCESSORS_ONLN);
    // The benchmark itself keeps about one core busy.
    if (LoadAfter > static_cast<double>(Cores) - 1)
        std::printf(
            "note: load %.1f on %ld cores leaves no two free cores, so the batch figure cannot show the "
            "workers' speed-up\n",
            LoadAfter, Cores);
    return Ok ? 0 : 1;
}
