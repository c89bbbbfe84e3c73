/*
 * Collects generation items from folders, list files and single recordings, runs them on several
 * threads and sums up the results. Before a run, FindClashes works out which items may not write
 * their files; RunBatch then lets its workers claim items by index, while the calling thread alone
 * reports the finished ones. Each worker waits until its item has been reported before it claims
 * another. The results stay in item order whatever order the work ends in, and the summary and
 * JSON functions read them from there.
 */
#include "engine/uBatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "base/DelphiFormat.h"
#include "base/FileIdentity.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"

namespace quorvane {

namespace fs = std::filesystem;

namespace {

// An absolute path, or one from a list file named without a folder, comes back unchanged, in the
// spelling the list gave it.
std::string ResolveFrom(const fs::path& Folder, const std::string& Path) {
    const fs::path P = PathFromUtf8(Path);
    return P.is_absolute() || Folder.empty() ? Path : PathToUtf8(Folder / P);
}

// Empty fields are kept, since their position carries the meaning: "a.wav", tab, tab, "a.txt"
// gives three fields with an empty second one. A line without a tab gives one field.
std::vector<std::string> SplitTabs(const std::string& Line) {
    std::vector<std::string> Fields;
    size_t Start = 0;
    for (;;) {
        const size_t Tab = Line.find('\t', Start);
        Fields.push_back(Trim(Line.substr(Start, Tab == std::string::npos ? std::string::npos : Tab - Start)));
        if (Tab == std::string::npos) return Fields;
        Start = Tab + 1;
    }
}

// Why each item may not run: a file it writes is read for another item or
// written by an earlier one (whatever its spelling, case-blind where the
// folder is). An item's own files are the generation's to check.
std::vector<std::string> FindClashes(const std::vector<TBatchItem>& Items, const TBatchSettings& Settings) {
    // An empty string means the item may run. All readers are gathered before any output is
    // checked, so an item also clashes with the input of an item that comes after it.
    std::vector<std::string> Clashes(Items.size());
    std::map<std::string, std::pair<size_t, bool>> Reader;  // item, and whether it reads the file as text
    for (size_t I = 0; I < Items.size(); ++I) {
        Reader.emplace(FileIdentityKey(Items[I].Input), std::pair(I, false));
        if (!Items[I].HasText && !Items[I].TextFile.empty())
            Reader.emplace(FileIdentityKey(Items[I].TextFile), std::pair(I, true));
    }
    std::map<std::string, size_t> FirstWriter;
    for (size_t I = 0; I < Items.size(); ++I) {
        // This must match the worker in RunBatch, which turns the ACM on for GameSpeech items;
        // otherwise an ACM would be written that was never checked here.
        const bool WriteAcm = Settings.Options.WriteAcm || Items[I].GameSpeech;
        std::vector<std::string> Writes{Items[I].Output};
        if (WriteAcm) Writes.push_back(AcmPathForLip(Items[I].Output));
        if (Settings.DebugReport) Writes.push_back(DebugReportPath(Items[I].Output));
        std::vector<std::string> Keys;
        Keys.reserve(Writes.size());
        for (const std::string& File : Writes) {
            const std::string Key = FileIdentityKey(File);
            Keys.push_back(Key);
            // The first clash found is the one reported; the remaining files of the item are only
            // turned into keys.
            if (!Clashes[I].empty()) continue;
            if (const auto Read = Reader.find(Key); Read != Reader.end() && Read->second.first != I)
                Clashes[I] = Read->second.second
                                 ? Format("%s is the text of %s; choose another output file",
                                          {File, Items[Read->second.first].Input})
                                 : Format("%s is a recording of the batch; choose another output file", {File});
            else if (const auto Written = FirstWriter.find(Key); Written != FirstWriter.end() && Written->second != I)
                Clashes[I] = Format(WriteAcm ? "%s is also written for %s; give the recordings different names (the "
                                               "game's names have at most 8 characters and ignore case)"
                                             : "%s is also written for %s; give the outputs different names",
                                    {File, Items[Written->second].Input});
        }
        // An item that does not run writes nothing that a later one could clash with.
        if (Clashes[I].empty())
            for (const std::string& Key : Keys) FirstWriter.emplace(Key, I);
    }
    return Clashes;
}

}  // namespace

// One bad line raises an exception for the whole list, so a caller gets either every item or none.
std::vector<TBatchItem> ReadBatchList(const std::string& ListFile, bool GameNames) {
    const std::string Text = LoadTextFile(ListFile);
    const fs::path Folder = PathFromUtf8(ListFile).parent_path();
    std::vector<TBatchItem> Items;
    const std::vector<std::string> Lines = SplitLines(Text);
    for (size_t I = 0; I < Lines.size(); ++I) {
        if (Trim(Lines[I]).empty() || Trim(Lines[I]).starts_with('#')) continue;
        // The untrimmed line is split, so a closing tab still counts: "a.wav" and a tab gives two
        // fields, the second empty, and the output is then derived from the input. "a.wav" alone
        // gives one field and is refused.
        const std::vector<std::string> Fields = SplitTabs(Lines[I]);
        if (Fields.size() < 2 || Fields.size() > 4 || Fields[0].empty())
            throw Exception(Format("%s, line %d: expected input<TAB>output[<TAB>textfile[<TAB>language]]",
                                   {ListFile, static_cast<int64_t>(I + 1)}));
        TBatchItem Item;
        Item.Input = ResolveFrom(Folder, Fields[0]);
        if (!Fields[1].empty())
            Item.Output = ResolveFrom(Folder, Fields[1]);
        else if (GameNames)
            Item.Output = GameLipPathFor(Item.Input);
        else
            Item.Output = ChangeFileExt(Item.Input, ".lip");
        if (Fields.size() >= 3 && !Fields[2].empty()) Item.TextFile = ResolveFrom(Folder, Fields[2]);
        // An empty language field leaves Language unset, so the batch's own language applies.
        if (Fields.size() == 4 && !Fields[3].empty()) {
            Item.Language = LanguageFromText(Fields[3]);
            if (!Item.Language)
                throw Exception(
                    Format("%s, line %d: unknown language \"%s\"", {ListFile, static_cast<int64_t>(I + 1), Fields[3]}));
        }
        Items.push_back(Item);
    }
    return Items;
}

// ScanBatchFolder sends ACM files through here as well; nothing in it depends on the input being a
// WAV.
TBatchItem BatchItemForWav(const std::string& WavFile, bool GameNames) {
    TBatchItem Item;
    Item.Input = WavFile;
    Item.Output = GameNames ? GameLipPathFor(WavFile) : ChangeFileExt(WavFile, ".lip");
    Item.TextFile = DialogTextFileBeside(WavFile);
    return Item;
}

std::vector<TBatchItem> ScanBatchFolder(const std::string& Folder, bool Recursive, bool GameNames,
                                        std::vector<std::string>* Warnings) {
    // Holds the WAV files at first; the ACM files that turn out to be lines of their own join them
    // further down.
    std::vector<std::string> Wavs;
    std::vector<std::string> Acms;
    std::set<std::string> WavStems;  // folder and name without extension, lower case
    auto Consider = [&](const fs::directory_entry& Entry) {
        const std::string Path = PathToUtf8(Entry.path());
        if (!Entry.is_regular_file()) return;
        if (HasFileExt(Path, ".wav")) {
            Wavs.push_back(Path);
            WavStems.insert(LowerCaseAscii(ChangeFileExt(Path, "")));
            // And the ACM a game-ready run made from it (voice_take2.wav -> VOICE_TA.ACM).
            WavStems.insert(LowerCaseAscii(ChangeFileExt(GameLipPathFor(Path), "")));
        } else if (HasFileExt(Path, ".acm")) {
            Acms.push_back(Path);
        }
    };
    // Folder by folder, so one that cannot be read is skipped with a warning
    // instead of ending the scan; links to folders are not followed.
    std::vector<fs::path> Pending{PathFromUtf8(Folder)};
    // Subfolders are taken from the back of the list, so the walk is in no useful order; the sort
    // near the end gives the path order.
    while (!Pending.empty()) {
        const fs::path Current = std::move(Pending.back());
        Pending.pop_back();
        std::error_code Ec;
        fs::directory_iterator It(Current, Ec);
        // Both the constructor and increment report through Ec instead of throwing. A failed step
        // also ends the loop, which is why Ec is looked at again after it.
        for (; !Ec && It != fs::directory_iterator(); It.increment(Ec)) {
            Consider(*It);
            std::error_code TypeEc;
            if (Recursive && It->is_directory(TypeEc) && !It->is_symlink(TypeEc)) Pending.push_back(It->path());
        }
        if (!Ec) continue;
        // The folder given itself must be readable; below it, go on.
        if (Current == PathFromUtf8(Folder))
            throw Exception(Format("Cannot read the folder %s (%s)", {Folder, Ec.message()}));
        if (Warnings)
            Warnings->push_back(Format("Cannot read the folder %s (%s); its recordings are skipped",
                                       {PathToUtf8(Current), Ec.message()}));
    }
    // A WAV file beside an ACM of its name is its source: the ACM is not a line of its own.
    // Nor is the copy a game-ready run made of another ACM (line_take2.acm -> LINE_TAK.ACM),
    // nor a second spelling of one name (only.acm, ONLY.ACM).
    std::sort(Acms.begin(), Acms.end());
    // The stem keeps the folder, so equal names in different subfolders do not shut each other
    // out. Lower case makes the comparison blind to spelling.
    auto Stem = [](const std::string& Path) { return LowerCaseAscii(ChangeFileExt(Path, "")); };
    auto GameStem = [](const std::string& Path) { return LowerCaseAscii(ChangeFileExt(GameLipPathFor(Path), "")); };
    std::set<std::string> Taken = WavStems;
    // This needs a pass of its own: LINE_TAK.ACM sorts before line_take2.acm, so a single pass
    // would accept the copy before meeting its source. The condition matters too, as an ACM whose
    // name is already short would otherwise enter its own stem and be dropped below.
    for (const std::string& Acm : Acms)
        if (Stem(Acm) != GameStem(Acm)) Taken.insert(GameStem(Acm));
    for (const std::string& Acm : Acms) {
        if (Taken.contains(Stem(Acm))) continue;
        // Of ONLY.ACM and only.acm the first in sort order, ONLY.ACM, is kept; the other then
        // finds the stem taken.
        Taken.insert(Stem(Acm));
        Wavs.push_back(Acm);
    }
    // The ACM files were appended behind the WAV files, so the merged list is sorted again.
    std::sort(Wavs.begin(), Wavs.end());
    std::vector<TBatchItem> Items;
    Items.reserve(Wavs.size());
    for (const std::string& Wav : Wavs) Items.push_back(BatchItemForWav(Wav, GameNames));
    return Items;
}

// Duplicates are not removed: a WAV given twice makes two items with the same output, and RunBatch
// fails the second as a clash.
std::vector<TBatchItem> CollectBatchItems(const std::vector<std::string>& Sources, bool Recursive, bool GameNames,
                                          std::vector<std::string>* Warnings) {
    std::vector<TBatchItem> Items;
    for (const std::string& Source : Sources) {
        std::vector<TBatchItem> More;
        // With an error code, a path that does not exist simply counts as no folder. Unless it
        // ends in .tsv, it becomes an item like any recording.
        std::error_code Ec;
        if (fs::is_directory(PathFromUtf8(Source), Ec))
            More = ScanBatchFolder(Source, Recursive, GameNames, Warnings);
        else if (HasFileExt(Source, ".tsv"))
            More = ReadBatchList(Source, GameNames);
        else
            More.push_back(BatchItemForWav(Source, GameNames));
        Items.insert(Items.end(), More.begin(), More.end());
    }
    return Items;
}

// hardware_concurrency may return 0 when the number is not known; one worker is used then.
int32_t DefaultBatchWorkers() { return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())); }

std::vector<TLipGenResult> RunBatch(const std::vector<TBatchItem>& Items, const TBatchSettings& Settings,
                                    const TBatchItemFinished& OnFinished) {
    // Sized once and never resized, so each worker can write its own element without a lock while
    // others write theirs.
    std::vector<TLipGenResult> Results(Items.size());
    const std::vector<std::string> Clashes = FindClashes(Items, Settings);
    // char and not bool, because vector<bool> packs its elements into shared words and workers
    // marking neighbouring items would race.
    std::vector<char> Started(Items.size(), 0);
    std::atomic<size_t> Next{0};
    // Guards Finished, Running and Reported. FinishedSignal wakes the calling thread,
    // ReportedSignal the workers.
    std::mutex FinishedLock;
    std::condition_variable FinishedSignal;
    std::condition_variable ReportedSignal;
    std::vector<char> Reported(Items.size(), 0);
    std::deque<size_t> Finished;  // not yet reported
    size_t Running = 0;           // workers not yet done
    auto Worker = [&] {
        // Each worker keeps one engine for all its items, so no engine is shared between threads.
        TLipGenerator Engine;
        // After a cancel no item starts; one running writes all its files or none.
        for (size_t I = Next++; I < Items.size() && !CancelRequested(); I = Next++) {
            // Set only after the cancel check. An index claimed just as a cancel arrives stays
            // unmarked and is filled in as not run at the end.
            Started[I] = 1;
            const TBatchItem& Item = Items[I];
            // A fresh copy for each item, so the language or mode of one does not carry over to
            // the next item on the same engine.
            TLipGenOptions Options = Settings.Options;
            if (Item.Language) Options.Language = *Item.Language;
            if (Item.GameSpeech) {
                Options.Mode = gmAligned;
                Options.WriteAcm = true;
            }
            Engine.SetOptions(Options);
            TGenerateJob Job;
            Job.Input = Item.Input;
            Job.Output = Item.Output;
            Job.HasText = Item.HasText;
            Job.Text = Item.Text;
            Job.TextFile = Item.TextFile;
            Job.DebugReport = Settings.DebugReport;
            Job.NamedAfter = Item.NamedAfter;
            // A game-ready name made from the recording's: the game's name checks judge the recording's.
            if (Job.NamedAfter.empty() && Options.WriteAcm && Job.Output == GameLipPathFor(Job.Input))
                Job.NamedAfter = Job.Input;
            // An item that clashes skips the generation but takes the same way through the queue,
            // so it is reported like the others.
            if (Clashes[I].empty()) {
                Results[I] = RunGenerateJob(Engine, Job);
            } else {
                Results[I].InputFile = Job.Input;
                Results[I].OutputFile = Job.Output;
                Results[I].ErrorMessage = Clashes[I];
            }
            std::unique_lock Lock(FinishedLock);
            Finished.push_back(I);
            FinishedSignal.notify_one();
            // The next item waits for this one's report: a cancel asked for there holds.
            ReportedSignal.wait(Lock, [&] { return Reported[I] != 0; });
        }
        // The last worker to leave must signal too: the calling thread may be asleep with an empty
        // queue, waiting for Running to reach 0.
        std::lock_guard Lock(FinishedLock);
        --Running;
        FinishedSignal.notify_one();
    };
    // A setting of 0 or less still gives one worker, 8 workers for 3 items become 3, and an empty
    // batch starts no thread at all.
    const size_t Count = std::min<size_t>(static_cast<size_t>(std::max(1, Settings.Workers)), Items.size());
    {
        std::vector<std::jthread> Threads;
        Threads.reserve(Count);
        // Set before the first thread starts, since a quick worker could otherwise count down from
        // 0.
        Running = Count;
        for (size_t I = 0; I < Count; ++I) Threads.emplace_back(Worker);
        // The finished items are reported here, one at a time, while the workers go on.
        std::unique_lock Lock(FinishedLock);
        while (Running > 0 || !Finished.empty()) {
            if (Finished.empty()) {
                if (Settings.WhileWaiting) {
                    // The callback runs without the lock, so workers can queue their items however
                    // long it takes.
                    Lock.unlock();
                    Settings.WhileWaiting();
                    Lock.lock();
                    // The time limit brings the loop back to WhileWaiting about every 20 ms even
                    // when no item finishes; a finished item ends the wait early.
                    FinishedSignal.wait_for(Lock, std::chrono::milliseconds(20),
                                            [&] { return Running == 0 || !Finished.empty(); });
                } else {
                    FinishedSignal.wait(Lock, [&] { return Running == 0 || !Finished.empty(); });
                }
                continue;
            }
            const size_t I = Finished.front();
            Finished.pop_front();
            // The report is also made unlocked. Results[I] cannot change meanwhile, as its worker
            // has finished writing it and is waiting for Reported.
            Lock.unlock();
            if (OnFinished) OnFinished(I, Results[I]);
            Lock.lock();
            Reported[I] = 1;
            // Several workers may be waiting, each for its own index; notify_one could wake one
            // whose item is still unreported and leave the right one asleep.
            ReportedSignal.notify_all();
        }
    }  // joins
    // The threads have been joined, so no lock is needed. OnFinished is not called for these
    // items; they appear only in the returned results.
    for (size_t I = 0; I < Items.size(); ++I) {
        if (Started[I]) continue;
        Results[I].InputFile = Items[I].Input;
        Results[I].OutputFile = Items[I].Output;
        Results[I].ErrorMessage = NotRunMessage;
        Results[I].Interrupted = true;
    }
    return Results;
}

// Each result falls into exactly one count, with success tested first. Only successful items add
// to the audio time.
TBatchSummary SummarizeBatch(const std::vector<TLipGenResult>& Results, double WallTime) {
    TBatchSummary Summary;
    for (const TLipGenResult& R : Results) {
        if (R.Success) {
            ++Summary.Done;
            Summary.AudioSeconds += R.Duration;
        } else if (R.Interrupted) {
            ++Summary.Interrupted;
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

// The total is the sum of the three counts: 3 done, 1 failed and 6 interrupted read as "3 of 10".
std::string BatchInterruptedLine(const TBatchSummary& Summary) {
    return Format("Interrupted: %d of %d items done; no other file was written",
                  {Summary.Done, Summary.Done + Summary.Failed + Summary.Interrupted});
}

std::string BatchReportJson(const std::vector<TLipGenResult>& Results, const TBatchSummary& Summary) {
    // The ordered variant keeps the keys in the order they are added here; the plain json type
    // would sort them by name.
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
        if (!R.AcmFile.empty()) Item["acm"] = R.AcmFile;
        // The key is left out for lgAuto, so a reader of the report must not expect it in every
        // item.
        if (R.Language != lgAuto) Item["language"] = LanguageCode(R.Language);
        Items.push_back(Item);
    }
    nlohmann::ordered_json Report;
    Report["done"] = Summary.Done;
    Report["failed"] = Summary.Failed;
    if (Summary.Interrupted > 0) Report["interrupted"] = Summary.Interrupted;
    Report["audioSeconds"] = Summary.AudioSeconds;
    Report["wallTime"] = Summary.WallTime;
    Report["items"] = Items;
    // Non-ASCII text is written as UTF-8 rather than escaped. With the replace handler, an invalid
    // byte in a path or message becomes a replacement character, where the default handler would
    // throw and lose the whole report.
    return Report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace quorvane
