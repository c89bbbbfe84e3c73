/*
 * Turns batch sources into a list of items, generates them on several threads and reports the
 * outcome. Folders, TSV lists and single recordings all become the same kind of item, and the
 * workers share that list through one atomic counter. Results stay in item order whatever order
 * the work finishes in, and the summary and the JSON report are built from them afterwards. The
 * progress display counts finished items by itself and needs its calls one at a time, which the
 * runner's lock around the callback provides.
 */
#include "cli/uBatchRunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "base/DelphiFormat.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/StringUtils.h"

namespace quorvane {

namespace fs = std::filesystem;

namespace {

bool HasExtension(const std::string& Path, const std::string& LowerExt) {
    const std::string Name = ExtractFileName(Path);
    // The strict size test means a file named just ".wav" does not match. LowerExt must already be
    // lower case, since only the name is converted.
    return Name.size() > LowerExt.size() && LowerCaseAscii(Name.substr(Name.size() - LowerExt.size())) == LowerExt;
}

std::string ResolveFrom(const fs::path& Folder, const std::string& Path) {
    const fs::path P = PathFromUtf8(Path);
    // Relative paths count from the list's own folder, not the current one, so a list can be moved
    // together with its recordings. A list given without a folder leaves paths unchanged.
    return P.is_absolute() || Folder.empty() ? Path : PathToUtf8(Folder / P);
}

std::vector<std::string> SplitTabs(const std::string& Line) {
    std::vector<std::string> Fields;
    size_t Start = 0;
    for (;;) {
        const size_t Tab = Line.find('\t', Start);
        // Empty fields are kept, since their position carries meaning: "a.wav\t\tt.txt" gives
        // three fields with an empty second one.
        Fields.push_back(Trim(Line.substr(Start, Tab == std::string::npos ? std::string::npos : Tab - Start)));
        if (Tab == std::string::npos) return Fields;
        Start = Tab + 1;
    }
}

// A steady clock has no meaningful zero; just the difference between two readings counts, and
// changes to the system time do not disturb it.
double SecondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ClockText(double Seconds) {
    // Negative times become 0, and rounding comes before the split: 119.7 seconds is 120 and shows
    // as "2:00".
    const int64_t Total = std::llround(std::max(0.0, Seconds));
    const int64_t H = Total / 3600, M = Total / 60 % 60, S = Total % 60;
    return H > 0 ? Format("%d:%.2d:%.2d", {H, M, S}) : Format("%d:%.2d", {M, S});
}

}  // namespace

std::vector<TBatchItem> ReadBatchList(const std::string& ListFile) {
    const std::string Text = ReadTextFile(ListFile);
    const fs::path Folder = PathFromUtf8(ListFile).parent_path();
    std::vector<TBatchItem> Items;
    const std::vector<std::string> Lines = SplitLines(Text);
    for (size_t I = 0; I < Lines.size(); ++I) {
        // Skipped lines still advance I, so the line numbers in the messages below match what an
        // editor shows.
        if (Trim(Lines[I]).empty() || Trim(Lines[I]).starts_with('#')) continue;
        // Splits the untrimmed line, so a leading tab counts as an empty input field and is
        // refused below.
        const std::vector<std::string> Fields = SplitTabs(Lines[I]);
        if (Fields.size() < 2 || Fields.size() > 4 || Fields[0].empty())
            throw Exception(Format("%s, line %d: expected input<TAB>output[<TAB>textfile[<TAB>language]]",
                                   {ListFile, static_cast<int64_t>(I + 1)}));
        TBatchItem Item;
        Item.Input = ResolveFrom(Folder, Fields[0]);
        // An empty output field puts the LIP file beside the resolved input: for the list
        // /v/list.tsv, the line "a.wav\t" gives /v/a.wav and /v/a.lip.
        Item.Output = Fields[1].empty() ? ChangeFileExt(Item.Input, ".lip") : ResolveFrom(Folder, Fields[1]);
        if (Fields.size() >= 3 && !Fields[2].empty()) Item.TextFile = ResolveFrom(Folder, Fields[2]);
        if (Fields.size() == 4 && !Fields[3].empty()) {
            Item.Language = LanguageFromText(Fields[3]);
            // A misspelt language stops the whole list instead of quietly falling back to the
            // batch's own setting. An empty field leaves Item.Language unset, which does mean that
            // setting.
            if (!Item.Language)
                throw Exception(
                    Format("%s, line %d: unknown language \"%s\"", {ListFile, static_cast<int64_t>(I + 1), Fields[3]}));
        }
        Items.push_back(Item);
    }
    return Items;
}

TBatchItem BatchItemForWav(const std::string& WavFile) {
    TBatchItem Item;
    Item.Input = WavFile;
    Item.Output = ChangeFileExt(WavFile, ".lip");
    Item.TextFile = DialogTextFileBeside(WavFile);
    return Item;
}

std::vector<TBatchItem> ScanBatchFolder(const std::string& Folder, bool Recursive) {
    std::vector<std::string> Wavs;
    // The extension test ignores case, so "A.WAV" is taken, and a folder that happens to be named
    // "x.wav" is not.
    auto Consider = [&](const fs::directory_entry& Entry) {
        const std::string Path = PathToUtf8(Entry.path());
        if (Entry.is_regular_file() && HasExtension(Path, ".wav")) Wavs.push_back(Path);
    };
    const fs::path Root = PathFromUtf8(Folder);
    if (Recursive)
        for (const auto& Entry : fs::recursive_directory_iterator(Root)) Consider(Entry);
    else
        for (const auto& Entry : fs::directory_iterator(Root)) Consider(Entry);
    // Directory iteration has no specified order; sorting keeps items, results and reports in the
    // same order from run to run.
    std::sort(Wavs.begin(), Wavs.end());
    std::vector<TBatchItem> Items;
    Items.reserve(Wavs.size());
    for (const std::string& Wav : Wavs) Items.push_back(BatchItemForWav(Wav));
    return Items;
}

std::vector<TBatchItem> CollectBatchItems(const std::vector<std::string>& Sources, bool Recursive) {
    std::vector<TBatchItem> Items;
    for (const std::string& Source : Sources) {
        std::vector<TBatchItem> More;
        std::error_code Ec;
        // With the error code a path that cannot be examined counts as no folder and goes on to
        // the tests below. The folder test comes first, so a folder named "x.tsv" is scanned, not
        // read as a list.
        if (fs::is_directory(PathFromUtf8(Source), Ec))
            More = ScanBatchFolder(Source, Recursive);
        else if (HasExtension(Source, ".tsv"))
            More = ReadBatchList(Source);
        else
            More.push_back(BatchItemForWav(Source));
        Items.insert(Items.end(), More.begin(), More.end());
    }
    return Items;
}

std::vector<TLipGenResult> RunBatch(const std::vector<TBatchItem>& Items, const TBatchSettings& Settings,
                                    const TBatchItemFinished& OnFinished) {
    // Sized in full before any worker starts: each index is claimed once, so workers write
    // separate elements without a lock, and the vector never reallocates under them.
    std::vector<TLipGenResult> Results(Items.size());
    std::atomic<size_t> Next{0};
    std::mutex ReportLock;
    auto Worker = [&] {
        // One engine for each worker, since its options are changed for every item.
        TLipGenerator Engine;
        // Fetching and advancing is one atomic step, so no two workers get the same item. A slow
        // item holds up its own worker while the others take the rest.
        for (size_t I = Next++; I < Items.size(); I = Next++) {
            // Copied afresh from the settings, so one item's language does not carry over to the
            // next.
            TLipGenOptions Options = Settings.Options;
            if (Items[I].Language) Options.Language = *Items[I].Language;
            Engine.SetOptions(Options);
            TGenerateJob Job;
            Job.Input = Items[I].Input;
            Job.Output = Items[I].Output;
            Job.TextFile = Items[I].TextFile;
            Job.DebugReport = Settings.DebugReport;
            Results[I] = RunGenerateJob(Engine, Job);
            if (OnFinished) {
                std::lock_guard Lock(ReportLock);
                OnFinished(I, Results[I]);
            }
        }
    };
    // At least one worker and no more than there are items: 8 workers for 3 items start 3 threads.
    // An empty list gives 0 and takes the direct path below, where the loop ends at once.
    const size_t Count = std::min<size_t>(static_cast<size_t>(std::max(1, Settings.Workers)), Items.size());
    if (Count <= 1) {
        Worker();
        return Results;
    }
    std::vector<std::jthread> Threads;
    for (size_t I = 0; I < Count; ++I) Threads.emplace_back(Worker);
    // Must come before the return: the threads hold references to Results, Next and the lock,
    // which are locals here.
    Threads.clear();  // joins
    return Results;
}

TBatchSummary SummarizeBatch(const std::vector<TLipGenResult>& Results, double WallTime) {
    TBatchSummary Summary;
    for (const TLipGenResult& R : Results) {
        if (R.Success) {
            ++Summary.Done;
            // Failed items add nothing to the audio total, even when a duration is known.
            Summary.AudioSeconds += R.Duration;
        } else {
            ++Summary.Failed;
        }
    }
    Summary.WallTime = WallTime;
    return Summary;
}

std::string BatchSummaryLine(const TBatchSummary& Summary) {
    return Format("Batch complete: %d done, %d failed, %.3f seconds of audio, %.3f seconds wall time",
                  {Summary.Done, Summary.Failed, Summary.AudioSeconds, Summary.WallTime});
}

std::string BatchReportJson(const std::vector<TLipGenResult>& Results, const TBatchSummary& Summary) {
    // The ordered type writes keys as they are inserted here; the plain json type would sort them
    // by name.
    nlohmann::ordered_json Items = nlohmann::ordered_json::array();
    for (const TLipGenResult& R : Results) {
        nlohmann::ordered_json Item;
        Item["input"] = R.InputFile;
        Item["output"] = R.OutputFile;
        Item["success"] = R.Success;
        Item["message"] = R.ErrorMessage;
        Item["frames"] = R.FrameCount;
        Item["duration"] = R.Duration;
        Item["warnings"] = R.Warnings;
        if (R.Language != lgAuto) Item["language"] = LanguageCode(R.Language);
        Items.push_back(Item);
    }
    nlohmann::ordered_json Report;
    Report["done"] = Summary.Done;
    Report["failed"] = Summary.Failed;
    Report["audioSeconds"] = Summary.AudioSeconds;
    Report["wallTime"] = Summary.WallTime;
    Report["items"] = Items;
    // Bytes that are not valid UTF-8, as a file name may hold, are written as replacement
    // characters; the default handling would throw and lose the report.
    return Report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string FormatProgressBar(size_t Finished, size_t Total, double ElapsedSeconds) {
    constexpr size_t Width = 30;
    // Whole-number division fills a place once it is fully earned: 1 of 31 still shows none, 31 of
    // 31 shows all 30.
    const size_t Filled = Total == 0 ? Width : Finished * Width / Total;
    const double Rate = ElapsedSeconds > 0 ? static_cast<double>(Finished) / ElapsedSeconds : 0;
    // Assumes the rest runs at the average rate so far: 4 of 10 items in 8 seconds is 0.5 a
    // second, so 6 items need 12 seconds, shown as "0:12".
    const std::string Left =
        Finished == 0 || Rate <= 0 ? "--:--" : ClockText(static_cast<double>(Total - Finished) / Rate);
    return Format("[%s%s] %d/%d %.1f/s %s left",
                  {std::string(Filled, '#'), std::string(Width - Filled, '.'), static_cast<int64_t>(Finished),
                   static_cast<int64_t>(Total), Rate, Left});
}

std::string FormatItemLine(size_t Finished, size_t Total, const TLipGenResult& Result) {
    const std::string Count = Format("[%d/%d]", {static_cast<int64_t>(Finished), static_cast<int64_t>(Total)});
    if (!Result.Success) return Format("%s FAILED %s: %s", {Count, Result.InputFile, Result.ErrorMessage});
    return Format("%s OK %s -> %s (%d frames, %.3f seconds)",
                  {Count, Result.InputFile, Result.OutputFile, Result.FrameCount, Result.Duration});
}

TBatchProgress::TBatchProgress(std::ostream& Err, bool Terminal, size_t Total)
    : FErr(Err), FTerminal(Terminal), FTotal(Total), FStart(SecondsNow()) {
    if (FTerminal) FErr << '\r' << FormatProgressBar(0, FTotal, 0) << std::flush;
}

void TBatchProgress::ItemFinished(const TLipGenResult& Result) {
    ++FFinished;
    if (!FTerminal) {
        // A log gets whole lines without cursor control, and warnings follow the item they belong
        // to.
        FErr << FormatItemLine(FFinished, FTotal, Result) << '\n';
        for (const std::string& W : Result.Warnings) FErr << "  warning: " << W << '\n';
        FErr << std::flush;
        return;
    }
    // Failures stay on screen above the bar.
    if (!Result.Success) FErr << "\r\x1b[K" << FormatItemLine(FFinished, FTotal, Result) << '\n';
    FErr << "\r\x1b[K" << FormatProgressBar(FFinished, FTotal, SecondsNow() - FStart) << std::flush;
}

void TBatchProgress::Finish() {
    // Moves off the bar's line, so whatever is printed next does not run into it.
    if (FTerminal) FErr << '\n' << std::flush;
}

}  // namespace quorvane
