/*
 * Keeps one head's art loaded to suit the game folder, the choice, the LIP file and the mood, and
 * draws or exports it for a track. The setters for these store their values and leave loading to
 * LoadHead, which needs the game SetGameFolder opened. An Exception while loading becomes text for
 * StatusText instead of reaching the caller, whereas ExportJob throws when there is no head.
 * Tracks are not stored: the one passed in is turned into a timeline on each call.
 */
#include "ui/editor/uHeadPreview.h"

#include <filesystem>

#include "audio/uAudioBuffer.h"
#include "audio/uRecordingReader.h"
#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "base/StringUtils.h"
#include "gamedata/uGameFolder.h"

namespace quorvane {

namespace fs = std::filesystem;

namespace {

const char* MoodName(THeadMood Mood) {
    switch (Mood) {
        case THeadMood::hmGood:
            return "good";
        case THeadMood::hmNeutral:
            return "neutral";
        case THeadMood::hmBad:
            return "bad";
    }
    return "neutral";
}

}  // namespace

TLipTimeline TimelineOfTrack(const TLipTrack& Track) {
    TLipTimeline T;
    T.Codes.reserve(Track.Segments.size());
    T.Markers.reserve(Track.Segments.size() + 1);
    for (const TLipSegment& S : Track.Segments) {
        T.Codes.push_back(S.Code);
        T.Markers.push_back(static_cast<uint32_t>(S.Start));
    }
    T.Markers.push_back(static_cast<uint32_t>(Track.End));
    T.SoundEnd = static_cast<uint64_t>(Track.End);
    return T;
}

// Defined here, where TGameFolder is complete: the header only declares it, and the unique_ptr
// member needs the full type to delete it.
THeadPreview::THeadPreview() = default;
THeadPreview::~THeadPreview() = default;

void THeadPreview::SetGameFolder(const std::string& Folder) {
    FGameFolder = Folder;
    FGameError.clear();
    FGame.reset();
    FHeads.clear();
    // Without this, LoadHead could take the old folder's art for the wanted head, since it
    // compares just number and mood.
    FHead.reset();
    if (Folder.empty()) return;
    try {
        FGame = std::make_unique<TGameFolder>(Folder);
        const auto List = FGame->ReadFile(HeadListPath);
        if (!List) throw EGameDataError(Format("%s is not in the game data of %s", {HeadListPath, Folder}));
        FHeads =
            ParseHeadList(std::string_view(reinterpret_cast<const char*>(List->data()), List->size()), HeadListPath);
    } catch (const Exception& E) {
        FGame.reset();
        FGameError = E.Message();
        return;
    }
    LoadHead();
}

std::vector<std::string> THeadPreview::HeadChoices() const {
    std::vector<std::string> Choices;
    Choices.reserve(FHeads.size());
    for (const THeadEntry& H : FHeads)
        if (!H.Stem.empty()) Choices.push_back(std::to_string(H.Number) + " " + H.Stem);
    return Choices;
}

void THeadPreview::SetHead(const std::string& StemOrNumber) {
    FChosenHead = StemOrNumber;
    LoadHead();
}

void THeadPreview::SetLipFile(const std::string& LipFile, const std::string& DialogueHead) {
    FLipFile = LipFile;
    FDialogueHead = DialogueHead;
    // A chosen head overrides the file, so nothing is loaded then; the stored names count again
    // once SetHead clears the choice.
    if (FChosenHead.empty()) LoadHead();
}

void THeadPreview::SetMood(THeadMood Mood) {
    FMood = Mood;
    LoadHead();
}

void THeadPreview::LoadHead() {
    // Returns before FGameError is cleared, so the reason a folder failed stays readable through
    // later changes of head or mood.
    if (!FGame) {
        FHead.reset();
        return;
    }
    FGameError.clear();
    std::string Wanted = FChosenHead.empty() ? HeadOfSpeechFolder(FLipFile) : FChosenHead;
    // Where the game looks decides first; a dialogue's head serves a LIP file kept elsewhere.
    if (Wanted.empty()) Wanted = FDialogueHead;
    // Not an error: FGameError stays empty, and StatusText asks for a head to be chosen.
    if (Wanted.empty()) {
        FHead.reset();
        return;
    }
    const THeadEntry* Entry = FindHead(FHeads, Wanted);
    if (!Entry) {
        FHead.reset();
        FGameError = Format("No head \"%s\" in %s", {Wanted, HeadListPath});
        return;
    }
    // The same art again (another LIP file of the head): nothing to read.
    if (FHead && FHead->Head().Number == Entry->Number && FHead->Mood() == FMood) return;
    // Dropped before loading, so a failure leaves no head instead of art that does not match the
    // choice.
    FHead.reset();
    try {
        FHead = std::make_unique<TTalkingHead>(*FGame, *Entry, FMood);
    } catch (const Exception& E) {
        FGameError = E.Message();
    }
}

std::string THeadPreview::StatusText() const {
    if (FHead) return Format("Head %d %s, %s mood", {FHead->Head().Number, FHead->Head().Stem, MoodName(FMood)});
    // Tested before FGame, because a folder that failed leaves both an error and no game, and the
    // error says more.
    if (!FGameError.empty()) return FGameError;
    if (!FGame) return HeadPreviewNoGameText;
    return "Choose a head: the LIP file is not in a sound\\speech\\<head>\\ folder";
}

THeadFrameChoice THeadPreview::ChoiceAt(const TLipTrack& Track, double Seconds) const {
    return HeadFrameAt(TimelineOfTrack(Track), static_cast<uint64_t>(SecondsToPosition(Seconds)));
}

TRgbImage THeadPreview::FrameAt(const TLipTrack& Track, double Seconds) const {
    if (!FHead) return {};
    return FHead->Render(TimelineOfTrack(Track), static_cast<uint64_t>(SecondsToPosition(Seconds)), FScale,
                         FIgnoreOffsets);
}

std::vector<std::string> THeadPreview::Problems(const TLipTrack& Track, const std::string& LipAcmName,
                                                const std::string& AcmBeside) const {
    std::vector<std::string> All;
    // Without a head even the comparison of sound names is left out.
    if (!FHead) return All;
    if (FGame) All = FGame->Warnings();
    All.insert(All.end(), FHead->ArtProblems().begin(), FHead->ArtProblems().end());
    const std::vector<std::string> Lip = FHead->LipProblems(TimelineOfTrack(Track));
    All.insert(All.end(), Lip.begin(), Lip.end());
    if (!LipAcmName.empty() && !AcmBeside.empty())
        if (std::string P = AcmNameProblem(LipAcmName, AcmBeside); !P.empty()) All.push_back(std::move(P));
    return All;
}

TPreviewExportResult TPreviewExportJob::Run(const TPreviewExportCancel& Cancelled) const {
    return ExportPreview(*Head, Lip, Samples, Rate, Folder, Name, Options, Cancelled);
}

TPreviewExportResult THeadPreview::Export(const TLipTrack& Track, const TAudioBuffer& Recording,
                                          const std::string& Folder, const std::string& Name, int32_t Fps,
                                          const TPreviewExportCancel& Cancelled) const {
    return ExportJob(Track, Recording, Folder, Name, Fps)->Run(Cancelled);
}

std::unique_ptr<TPreviewExportJob> THeadPreview::ExportJob(const TLipTrack& Track, const TAudioBuffer& Recording,
                                                           const std::string& Folder, const std::string& Name,
                                                           int32_t Fps) const {
    if (!FHead) throw Exception(StatusText());
    auto Job = std::make_unique<TPreviewExportJob>();
    // Copied, not shared: LoadHead may destroy FHead while the job runs.
    Job->Head = std::make_unique<TTalkingHead>(*FHead);
    Job->Lip = TimelineOfTrack(Track);
    Job->Samples = SpeechSamplesFor(Recording);
    Job->Folder = Folder;
    Job->Name = Name;
    Job->Options = {Fps, FScale, FIgnoreOffsets};
    // Counted from the job's own timeline, so Lip must be filled first. Rate is widened before the
    // multiplication to keep the product in 64 bits.
    Job->FrameCount = PreviewFrameCount(Job->Lip, uint64_t{Job->Rate} * 2, Fps);
    return Job;
}

}  // namespace quorvane
