// Batch throughput of voice lines, and where the time of one line goes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "cli/uConsole.h"
#include "engine/uBatch.h"
#include "engine/uLipGenerator.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

namespace quorvane {
namespace {

// Measures how fast voice recordings become lip files: first a whole batch on one or two workers,
// then one line split into reading, analysis and writing, then that line from file to file. The
// last benchmark sets the aligned mode against the standard one. Nearly all of them use the
// recordings that TLines writes to a temporary folder on first use, the single-line ones taking
// its first item. The memory setting is chosen in main before any benchmark runs, so it applies to
// them all.
constexpr int32_t LineCount = 200;
constexpr double LineSeconds = 5.0;

// 200 different five-second recordings, made once.
struct TLines {
    // Items holds paths into this folder, so both have to live as long as the benchmarks; the
    // static in Lines sees to that.
    test::TTempDir Dir;
    std::vector<TBatchItem> Items;

    TLines() {
        for (int32_t I = 0; I < LineCount; ++I) {
            const std::string Name = "line" + std::to_string(I);
            Items.push_back({Dir.Write(Name + ".wav", test::SpeechWav(LineSeconds, 22050, static_cast<uint32_t>(I))),
                             Dir.File(Name + ".lip"), ""});
        }
    }
};

TLines& Lines() {
    static TLines L;
    return L;
}

void BM_BatchThroughput(benchmark::State& State) {
    TBatchSettings Settings;
    Settings.Workers = static_cast<int32_t>(State.range(0));
    // The first call writes all 200 recordings, so it has to come before the loop.
    const std::vector<TBatchItem>& Items = Lines().Items;
    for (auto _ : State) {
        const std::vector<TLipGenResult> Results = RunBatch(Items, Settings, nullptr);
        // A failed line turns the benchmark into an error with that line's message; otherwise a
        // batch that failed early would pass for a fast one.
        for (const TLipGenResult& R : Results)
            if (!R.Success) State.SkipWithError(R.ErrorMessage.c_str());
    }
    // The value is for one pass, and the library multiplies it by the iterations before dividing
    // by the time: 3 passes in 2 seconds give 200 * 3 / 2 = 300 lines a second.
    State.counters["lines/s"] = benchmark::Counter(LineCount, benchmark::Counter::kIsIterationInvariantRate);
    State.counters["audio s/s"] =
        benchmark::Counter(LineCount * LineSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
// Wall time is the measure here, because the default processor time is the calling thread's and
// would miss work done on other threads.
BENCHMARK(BM_BatchThroughput)->ArgName("j")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- One line, step by step ----

const std::string& OneWav() { return Lines().Items.front().Input; }

// The same steps that BM_Line1_WavRead times, done here outside the loop so that the later stages
// start from a ready buffer.
std::unique_ptr<TAudioBuffer> LoadNormalized() {
    TWavReader Reader(OneWav());
    auto Buffer = Reader.LoadToBuffer();
    Buffer->Normalize();
    return Buffer;
}

void BM_Line1_WavRead(benchmark::State& State) {
    const std::string Wav = OneWav();
    for (auto _ : State) {
        TWavReader Reader(Wav);
        auto Buffer = Reader.LoadToBuffer();
        Buffer->Normalize();
        benchmark::DoNotOptimize(Buffer->GetDataPointer());
    }
}
BENCHMARK(BM_Line1_WavRead)->Unit(benchmark::kMicrosecond);

// A second of speech behind 200,000 tiny JUNK chunks (2 MB): the chunk walk
// should take about as long as reading 2 MB, not a system call per chunk.
void BM_WavReadManyChunks(benchmark::State& State) {
    // The library may call this function several times to settle the iteration count; the statics
    // keep the large file from being built again. Dir comes first because the initializer of Wav
    // writes into it.
    static const test::TTempDir Dir;
    static const std::string Wav = [] {
        test::TBytes Junk;
        // An 8-byte chunk header and 2 bytes of data make 10 bytes; 200,000 of them are the 2 MB
        // that stand before the data chunk.
        const test::TBytes One = test::Chunk("JUNK", test::TBytes(2, 0));
        for (int32_t I = 0; I < 200'000; ++I) Junk.insert(Junk.end(), One.begin(), One.end());
        const test::TBytes Speech = test::Pcm16(test::SpeechLike(22050, 1.0));
        return Dir.Write("chunks.wav", test::RiffFile({test::FmtChunk({}), Junk, test::Chunk("data", Speech)}));
    }();
    for (auto _ : State) {
        // Unlike the other reading benchmark, this one leaves out normalising, so that the chunk
        // walk stands out.
        TWavReader Reader(Wav);
        auto Buffer = Reader.LoadToBuffer();
        benchmark::DoNotOptimize(Buffer->GetDataPointer());
    }
}
BENCHMARK(BM_WavReadManyChunks)->Unit(benchmark::kMillisecond);

void BM_Line2_Analysis(benchmark::State& State) {
    const auto Buffer = LoadNormalized();
    TLipGenerator Engine;
    for (auto _ : State) benchmark::DoNotOptimize(Engine.GenerateLipFrames(*Buffer));
}
BENCHMARK(BM_Line2_Analysis)->Unit(benchmark::kMicrosecond);

void BM_Line2_AnalysisWithText(benchmark::State& State) {
    const auto Buffer = LoadNormalized();
    for (auto _ : State)
        benchmark::DoNotOptimize(
            GenerateTextGuidedFrames("Keep your water close, stranger. The wasteland bites.", *Buffer, 12));
}
BENCHMARK(BM_Line2_AnalysisWithText)->Unit(benchmark::kMicrosecond);

void BM_Line3_LipWrite(benchmark::State& State) {
    const auto Buffer = LoadNormalized();
    // Made before the loop, so only the conversion to the file's form and the saving are timed.
    // Each pass writes to the same path.
    const TLipFrameArray Frames = TLipGenerator().GenerateLipFrames(*Buffer);
    const std::string Lip = Lines().Dir.File("write.lip");
    TFalloutLipFileV2 File;
    for (auto _ : State) {
        File.FromLipFrames(Frames, "LINE0", Buffer->Duration());
        benchmark::DoNotOptimize(File.SaveToFile(Lip));
    }
}
BENCHMARK(BM_Line3_LipWrite)->Unit(benchmark::kMicrosecond);

// Reading, analysis and writing in one call; compare it with the sum of the three stages above.
void BM_Line_Whole(benchmark::State& State) {
    TLipGenerator Engine;
    const TBatchItem& Item = Lines().Items.front();
    for (auto _ : State) {
        const TLipGenResult R = Engine.GenerateFromFile(Item.Input, Item.Output);
        if (!R.Success) State.SkipWithError(R.ErrorMessage.c_str());
    }
}
BENCHMARK(BM_Line_Whole)->Unit(benchmark::kMicrosecond);

// ---- The aligned mode's cost against the standard generation ----

constexpr const char* LineText = "Keep your water close, stranger. The wasteland bites, and the ones who forget it";

// Processor time, so that other work on the machine does not sway the ratio.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Returns the mean over Runs, which must be above zero because it is the divisor: 200 runs in 1
// second give 0.005. The clock counts the whole process, so other threads busy at the time would
// add to it. Results are discarded, so a failed run still counts.
double SecondsPerGeneration(TLipGenerator& Engine, const TBatchItem& Item, const std::string& Text, int32_t Runs) {
    const double Start = CpuSeconds();
    for (int32_t I = 0; I < Runs; ++I) (void)Engine.Generate(Item.Input, Item.Output, Text);
    return (CpuSeconds() - Start) / Runs;
}

// The whole file generation of one five-second line in the aligned mode (on
// the voice alone, and with the text); "x standard" is its time over the
// standard generation's on the same recording with the same text (processor time).
void BM_Line_WholeAligned(benchmark::State& State) {
    const std::string Text = State.range(0) != 0 ? LineText : "";
    const TBatchItem& Item = Lines().Items.front();
    TLipGenerator Standard;
    // The baseline runs in full before the timed loop, on the same recording and text, each time
    // the library calls this function. Its 200 runs even out the clock's coarse steps.
    const double StandardSeconds = SecondsPerGeneration(Standard, Item, Text, 200);
    TLipGenerator Engine;
    // Starts from the engine's own options and changes only the mode, so the ratio shows the cost
    // of that mode and not of some other setting.
    TLipGenOptions Options = Engine.Options();
    Options.Mode = gmAligned;
    Engine.SetOptions(Options);
    // Taken separately from the library's timer, so that both sides of the ratio come from the
    // same clock.
    const double Start = CpuSeconds();
    for (auto _ : State) {
        const TLipGenResult R = Engine.Generate(Item.Input, Item.Output, Text);
        if (!R.Success) State.SkipWithError(R.ErrorMessage.c_str());
    }
    const double Seconds = CpuSeconds() - Start;
    // If 100 iterations take 0.5 s, one takes 5 ms; against a standard 2.5 ms the counter shows 2.
    // It carries no rate flag, so the library prints it as it is.
    State.counters["x standard"] = Seconds / static_cast<double>(State.iterations()) / StandardSeconds;
}
BENCHMARK(BM_Line_WholeAligned)->ArgName("text")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvane

// As the command-line tool runs; QUORVANE_BENCH_SYSTEM_ALLOCATOR=1 measures without it.
int main(int argc, char** argv) {
    const char* Plain = std::getenv("QUORVANE_BENCH_SYSTEM_ALLOCATOR");
    // Only the exact value "1" turns the call off; an unset variable or any other text leaves it
    // on. It comes before the library starts, which is why this program has its own main instead
    // of BENCHMARK_MAIN.
    if (!Plain || std::string(Plain) != "1") quorvane::KeepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistyped
    // option, and the run stops with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
