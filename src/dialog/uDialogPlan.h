#pragma once

// A dialogue batch before it runs: each entry with an audio field against the
// recordings folder, the names the game will look up, and what cannot be made.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialog/uMsgFile.h"

namespace quorvane {

struct TDialogLine {
    int32_t Number = 0;
    int32_t Line = 0;  // of the entry in the message file
    std::string Audio;
    std::string Name;       // NAME of NAME.ACM / NAME.LIP
    std::string Text;       // as spoken, UTF-8
    std::string Recording;  // empty: none found
    std::string LipFile;
    std::string AcmFile;
    std::string Refusal;  // why it cannot be made; empty when it can
    // Another line names the same speech with the same text: made once, for that line.
    int32_t SameAs = -1;
    std::vector<std::string> Warnings;
    std::string WrongTake;  // why the recording looks like another line's; empty when it fits
    bool UpToDate = false;  // kept from an earlier run
};

struct TDialogPlan {
    std::string SpeechFolder;
    std::vector<TDialogLine> Lines;    // entries with an audio field, in number order
    std::vector<int32_t> TextOnly;     // entries without one (the game shows them as text only)
    std::vector<std::string> Unnamed;  // recordings no line names
};

// Every .wav and .acm (any case) in a folder, subfolders on request, in path
// order. Raises Exception "Cannot read the folder %s (%s)".
[[nodiscard]] std::vector<std::string> ScanRecordings(const std::string& Folder, bool Recursive);

// Seconds of a recording; may raise (the line is then left to the run, which reports it).
using TDurationOf = std::function<double(const std::string& Recording)>;

// A recording of a line's text takes about this long when spoken; one far
// longer or shorter is likely another line's take.
inline constexpr double SpokenCharactersPerSecond = 14.0;
// Empty when Seconds fits Text, else why not.
[[nodiscard]] std::string WrongTakeReason(const std::string& Text, double Seconds);

[[nodiscard]] TDialogPlan PlanDialog(const TMsgFile& Msg, const std::vector<std::string>& Recordings,
                                     const std::string& SpeechFolder, const TDurationOf& DurationOf = nullptr);

// Lines whose number of made-or-kept pairs a batch runs: not refused, with a
// recording, not the same as another, not up to date.
[[nodiscard]] bool LineToMake(const TDialogLine& Line);

// ---- Re-runs: a pair is kept when both files are newer than its recording
// and the stamp of its text, recording and settings is the one stored ----

// The stamp file beside the speech files (the game ignores it).
inline constexpr const char* DialogStampFileName = ".quorvane-dialog";
using TDialogStamps = std::map<std::string, std::string>;  // NAME -> stamp
// Settings: what else changes the files (program version, language, ACM quality).
[[nodiscard]] std::string LineStamp(const TDialogLine& Line, const std::string& Settings);
[[nodiscard]] TDialogStamps ReadDialogStamps(const std::string& FileName);  // none when missing or unreadable
[[nodiscard]] std::string DialogStampsText(const TDialogStamps& Stamps);
// Sets UpToDate on the lines whose files are current.
void MarkUpToDate(TDialogPlan& Plan, const TDialogStamps& Stamps, const std::string& Settings);

}  // namespace quorvane
