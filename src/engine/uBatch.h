#pragma once

// Many generations at once: where the items come from, running them on
// parallel workers (one engine each), and what is reported about them. The
// command line's batch and the window's Process Batch both run here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/uGenerateJob.h"
#include "engine/uLipGenerator.h"

namespace quorvane {

struct TBatchItem {
    std::string Input;
    std::string Output;
    std::string TextFile;                 // read when not empty and HasText is false; neither: no dialogue text
    std::optional<TLanguage> Language{};  // the aligned mode's language of the text, over the batch's
    bool HasText = false;                 // Text holds the dialogue text
    std::string Text{};
    // The file whose name the game-ready output was made from (see TGenerateJob::NamedAfter);
    // empty: the input when the output is its game-ready LIP path and an ACM is written.
    std::string NamedAfter{};
    // A dialogue line: made in the aligned mode with its ACM, whatever the batch's options say.
    bool GameSpeech = false;
};

// A list file: one item per line, input<TAB>output[<TAB>textfile[<TAB>language]]
// (language: auto, en, de, fr, es, it, pl, cs or ru). Blank lines
// and lines starting with # are skipped; relative paths are taken from the
// list's folder; an empty output means the input with the extension .lip.
// Raises Exception "File not found: %s", "%s, line %d: expected
// input<TAB>output[<TAB>textfile[<TAB>language]]" or "%s, line %d: unknown language \"%s\"".
// GameNames: an empty output is the game-ready LIP path (GameLipPathFor).
[[nodiscard]] std::vector<TBatchItem> ReadBatchList(const std::string& ListFile, bool GameNames = false);
// A recording written beside itself as .lip (GameNames: as NAME.LIP, see
// GameLipPathFor), with the .txt of the same base name beside it as its text
// when that exists.
[[nodiscard]] TBatchItem BatchItemForWav(const std::string& WavFile, bool GameNames = false);
// Every .wav (any case) in a folder, and every .acm without a .wav of the same
// name beside it, in path order; subfolders on request. A subfolder that
// cannot be read is skipped and named in Warnings; the folder itself must be
// readable (Exception "Cannot read the folder %s (%s)").
[[nodiscard]] std::vector<TBatchItem> ScanBatchFolder(const std::string& Folder, bool Recursive, bool GameNames = false,
                                                      std::vector<std::string>* Warnings = nullptr);
// Folders, list files (.tsv) and recordings, in the order given.
[[nodiscard]] std::vector<TBatchItem> CollectBatchItems(const std::vector<std::string>& Sources, bool Recursive,
                                                        bool GameNames = false,
                                                        std::vector<std::string>* Warnings = nullptr);

// One worker per core.
[[nodiscard]] int32_t DefaultBatchWorkers();

struct TBatchSettings {
    TLipGenOptions Options;
    int32_t Workers = 1;
    bool DebugReport = false;
    // Called now and then on the thread that runs the batch while the workers
    // run (a window keeps answering its events there); may request a cancel.
    std::function<void()> WhileWaiting;
};

// Called once per finished item on the thread that runs the batch, in finishing order.
using TBatchItemFinished = std::function<void(size_t Index, const TLipGenResult& Result)>;

// Runs every item; a failing item never stops the others. Results in item order.
// An item that would write a file (LIP, ACM or debug report) an earlier item
// writes, or a file another item reads, fails without running: the game's
// names are short and case-blind, and so are some folders. Once a cancel is
// requested (CancelRequested) no item starts: each has written all its files
// or none, and those not started fail with NotRunMessage.
inline constexpr const char* NotRunMessage = "Not run: the batch was interrupted";
[[nodiscard]] std::vector<TLipGenResult> RunBatch(const std::vector<TBatchItem>& Items, const TBatchSettings& Settings,
                                                  const TBatchItemFinished& OnFinished);

struct TBatchSummary {
    int32_t Done = 0;
    int32_t Failed = 0;
    int32_t Interrupted = 0;  // not run, or run and not written, after a cancel
    double AudioSeconds = 0;  // of the written files
    double WallTime = 0;
};

[[nodiscard]] TBatchSummary SummarizeBatch(const std::vector<TLipGenResult>& Results, double WallTime);
[[nodiscard]] std::string BatchSummaryLine(const TBatchSummary& Summary);
// "Interrupted: 3 of 10 items done; no other file was written"
[[nodiscard]] std::string BatchInterruptedLine(const TBatchSummary& Summary);
// Every item (input, output, success, message, frames, duration, warnings, and acm
// when an ACM file was written) and the summary.
[[nodiscard]] std::string BatchReportJson(const std::vector<TLipGenResult>& Results, const TBatchSummary& Summary);

}  // namespace quorvane
