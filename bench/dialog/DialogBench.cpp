// A whole dialogue from .msg to ACM + LIP: 500 lines spoken by espeak-ng in
// English and German, made on one worker and on two (each twice, the faster
// run kept). Prints the real-time factors, the speed-up, the machine's own
// two-thread speed-up and its load, which the figures depend on.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/uRecordingReader.h"
#include "cli/uCliApp.h"
#include "support/TempDir.h"

using namespace quorvane;
namespace fs = std::filesystem;

namespace {

constexpr int LineCount = 500;

const char* const English[] = {
    "Keep your water close, stranger, and your gun closer.",
    "The caravan leaves at dawn. Be there or stay behind.",
    "I have not seen a face like yours since the war.",
    "Take this to the elder and tell him the wells are dry.",
    "We trade in caps here, not in promises.",
};
const char* const German[] = {
    "Halte dein Wasser nah bei dir, Fremder.",
    "Die Karawane bricht im Morgengrauen auf.",
    "Solch ein Gesicht habe ich seit dem Krieg nicht gesehen.",
    "Bring das dem Alten und sag ihm, die Brunnen sind leer.",
    "Hier handeln wir mit Kronkorken, nicht mit Versprechen.",
};

std::string LoadAverage() {
    std::FILE* F = std::fopen("/proc/loadavg", "r");
    if (!F) return "unknown";
    char Buffer[128] = {};
    const size_t N = std::fread(Buffer, 1, sizeof Buffer - 1, F);
    std::fclose(F);
    std::string S(Buffer, N);
    while (!S.empty() && (S.back() == '\n' || S.back() == ' ')) S.pop_back();
    return S;
}

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// What this machine gives two threads at all: the same fixed work done once
// alone, then twice at the same time. 2.0 means the cores do not slow each
// other down; the dialogue's own speed-up cannot beat this ceiling.
template <typename TWork>
double MachineSpeedUp(TWork Work) {
    const auto Timed = [&](int Threads) {
        const auto T0 = std::chrono::steady_clock::now();
        std::vector<std::thread> Running;
        for (int I = 0; I < Threads; ++I) Running.emplace_back(Work);
        for (std::thread& T : Running) T.join();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    };
    Timed(1);  // warm up
    return 2 * Timed(1) / Timed(2);
}

std::atomic<uint64_t> Sink{0};

void Arithmetic() {
    uint64_t X = 1;
    for (uint64_t I = 0; I < 400'000'000; ++I) X = X * 6364136223846793005ULL + 1442695040888963407ULL;
    Sink += X;
}

// About the working set of one line (its samples as long doubles, the
// encoder's and the analysis' tables): 8 MB walked at cache-line stride.
void MemoryWalk() {
    std::vector<uint64_t> Data(1 << 20, 1);
    uint64_t Sum = 0;
    for (int Pass = 0; Pass < 400; ++Pass)
        for (size_t I = 0; I < Data.size(); I += 8) Sum += Data[I]++;
    Sink += Sum;
}

}  // namespace

int main() {
    if (std::system("espeak-ng --version >/dev/null 2>&1") != 0) {
        std::cout << "bench_dialog: skipped, espeak-ng is not installed\n";
        return 0;
    }
    test::TTempDir Dir;
    const fs::path Rec = Dir.Path() / "rec";
    fs::create_directories(Rec);
    std::string Msg;
    double AudioSeconds = 0;
    std::cout << "Recording " << LineCount << " lines with espeak-ng (English and German)...\n" << std::flush;
    for (int I = 0; I < LineCount; ++I) {
        const bool En = I % 2 == 0;
        const std::string Text = std::string(En ? English[I / 2 % 5] : German[I / 2 % 5]) +
                                 (En ? " Number " : " Nummer ") + std::to_string(I) + ".";
        const std::string Name = "L" + std::to_string(100000 + I).substr(1);
        const std::string Wav = (Rec / (Name + ".wav")).string();
        const std::string Command = std::string("espeak-ng -v ") + (En ? "en" : "de") + " -s " +
                                    std::to_string(150 + I % 40) + " -w '" + Wav + "' \"" + Text + "\"";
        if (std::system(Command.c_str()) != 0) {
            std::cerr << "espeak-ng failed: " << Command << '\n';
            return 1;
        }
        AudioSeconds += LoadRecording(Wav).Buffer->Duration();
        Msg += "{" + std::to_string(1000 + I) + "}{" + Name + "}{" + Text + "}\r\n";
    }
    const std::string MsgFile = Dir.Write("bench.msg", test::TBytes(Msg.begin(), Msg.end()));

    std::cout << "Dialogue: " << LineCount << " lines, " << AudioSeconds << " seconds of audio\n";
    std::cout << "Load average before: " << LoadAverage() << '\n';
    // Each worker count twice, alternating, and the faster run of each kept:
    // the first run also warms the file cache and would favour whatever runs second.
    struct TRun {
        double Wall = 1e300;
        double Cpu = 0;
    } Best[3];
    for (const int Workers : {1, 2, 1, 2}) {
        std::ostringstream Out, Err;
        const double Cpu0 = CpuSeconds();
        const auto T0 = std::chrono::steady_clock::now();
        const int Code = RunCli({"quorvane-cli", "dialog", MsgFile, "--recordings", Rec.string(), "--out",
                                 Dir.File("data"), "--head", "bench", "--force", "-j", std::to_string(Workers)},
                                Out, Err);
        const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
        const double Cpu = CpuSeconds() - Cpu0;
        if (Code != 0) {
            std::cerr << Out.str() << Err.str();
            return 1;
        }
        if (Wall < Best[Workers].Wall) Best[Workers] = {Wall, Cpu};
    }
    for (const int Workers : {1, 2}) {
        const TRun& R = Best[Workers];
        std::printf(
            "-j %d: %.2f s wall, %.2f s CPU: %.0fx real time (wall), %.0fx real time per CPU second%s\n", Workers,
            R.Wall, R.Cpu, AudioSeconds / R.Wall, AudioSeconds / R.Cpu,
            Workers == 2 ? ("; speed-up " + std::to_string(Best[1].Wall / R.Wall).substr(0, 4) + "x").c_str() : "");
    }
    std::printf("This machine's own two-thread speed-up: %.2fx on arithmetic, %.2fx on an 8 MB memory walk\n",
                MachineSpeedUp(Arithmetic), MachineSpeedUp(MemoryWalk));
    std::cout << "Load average after: " << LoadAverage() << '\n';
    return 0;
}
