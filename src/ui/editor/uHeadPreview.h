#pragma once

// The Lip Editor's talking-head panel without a toolkit: the game folder
// (the caller remembers it), the head and mood, the picture the game shows at
// the playhead or the cursor, what would go wrong in the game, and File >
// Export Preview Frames...

#include <memory>
#include <string>
#include <vector>

#include "gamedata/uHeadList.h"
#include "gamedata/uPreviewExport.h"
#include "gamedata/uTalkingHead.h"
#include "ui/editor/uLipDocument.h"

namespace quorvane {

class TGameFolder;
class TAudioBuffer;

// What the panel says while it has no head to draw.
inline constexpr const char* HeadPreviewNoGameText =
    "No game data: choose the game's folder (with master.dat) or a mod's data folder to see the talking head; "
    "the schematic mouth shows meanwhile.";

// The game's markers of a track: each segment's start and code, then the end.
[[nodiscard]] TLipTimeline TimelineOfTrack(const TLipTrack& Track);

// An export that owns all it reads: the editor may change the head, the
// track or the recording while it runs on a worker.
struct TPreviewExportJob {
    std::unique_ptr<TTalkingHead> Head;
    TLipTimeline Lip;
    std::vector<int16_t> Samples;  // as the game plays them
    uint32_t Rate = 22050;
    std::string Folder;
    std::string Name;
    TPreviewExport Options;
    uint64_t FrameCount = 0;

    [[nodiscard]] TPreviewExportResult Run(const TPreviewExportCancel& Cancelled = {}) const;
};

class THeadPreview {
public:
    THeadPreview();
    ~THeadPreview();
    THeadPreview(const THeadPreview&) = delete;
    THeadPreview& operator=(const THeadPreview&) = delete;

    // Opens the folder's archives (indexes only) and heads.lst; empty: none.
    // A folder that cannot be used leaves no game; StatusText says why.
    void SetGameFolder(const std::string& Folder);
    [[nodiscard]] const std::string& GameFolder() const { return FGameFolder; }
    // "3 elder" per head of heads.lst, in its order (blank lines left out).
    [[nodiscard]] std::vector<std::string> HeadChoices() const;
    // A stem or number; empty: the head whose speech folder holds the LIP file,
    // else the head of the dialogue the LIP file is a line of.
    void SetHead(const std::string& StemOrNumber);
    // DialogueHead: the head of the dialogue the LIP file is a line of (empty: none known).
    void SetLipFile(const std::string& LipFile, const std::string& DialogueHead = {});
    void SetMood(THeadMood Mood);
    [[nodiscard]] THeadMood Mood() const { return FMood; }
    // Every frame drawn without the art's running x offset.
    void SetIgnoreOffsets(bool Value) { FIgnoreOffsets = Value; }
    [[nodiscard]] bool IgnoreOffsets() const { return FIgnoreOffsets; }
    void SetScale(int32_t Value) { FScale = Value; }

    // A head's art is loaded: the panel draws it instead of the schematic mouth.
    [[nodiscard]] bool HasHead() const { return FHead != nullptr; }
    [[nodiscard]] std::string StatusText() const;
    // The picture the game shows at Seconds (1x or 2x); needs HasHead.
    [[nodiscard]] TRgbImage FrameAt(const TLipTrack& Track, double Seconds) const;
    [[nodiscard]] THeadFrameChoice ChoiceAt(const TLipTrack& Track, double Seconds) const;
    // The art's and the track's problems in the game; LipAcmName and
    // AcmBeside (without extension) compare the sound the LIP file names
    // with the ACM file beside it when both are given.
    [[nodiscard]] std::vector<std::string> Problems(const TLipTrack& Track, const std::string& LipAcmName = {},
                                                    const std::string& AcmBeside = {}) const;
    // Frames at Fps and the recording (as the game plays it) as Folder/<Name>.wav.
    [[nodiscard]] TPreviewExportResult Export(const TLipTrack& Track, const TAudioBuffer& Recording,
                                              const std::string& Folder, const std::string& Name, int32_t Fps,
                                              const TPreviewExportCancel& Cancelled = {}) const;
    // The same export with its own copies of the head, the track and the sound,
    // to run on a worker while the editor goes on. Needs HasHead.
    [[nodiscard]] std::unique_ptr<TPreviewExportJob> ExportJob(const TLipTrack& Track, const TAudioBuffer& Recording,
                                                               const std::string& Folder, const std::string& Name,
                                                               int32_t Fps) const;

private:
    void LoadHead();

    std::string FGameFolder;
    std::string FGameError;
    std::unique_ptr<TGameFolder> FGame;
    std::vector<THeadEntry> FHeads;
    std::string FChosenHead;
    std::string FLipFile;
    std::string FDialogueHead;
    THeadMood FMood = THeadMood::hmNeutral;
    bool FIgnoreOffsets = false;
    int32_t FScale = 1;
    std::unique_ptr<TTalkingHead> FHead;
};

}  // namespace quorvane
