#pragma once

// The talking head as the game shows it while a LIP file plays: which
// phoneme frame at which sound position, where it is drawn in the head area,
// and what in the art or the LIP file would go wrong in the game.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/uFrmFile.h"
#include "gamedata/uHeadList.h"
#include "gamedata/uPalette.h"
#include "gamedata/uPngWriter.h"

namespace quorvane {

class TGameFolder;
class TFalloutLipFileV2;

enum class THeadMood : uint8_t { hmGood, hmNeutral, hmBad };

inline constexpr int32_t HeadAreaWidth = 388;
inline constexpr int32_t HeadAreaHeight = 200;

// "art\heads\<stem>gp.frm" (np, bp by mood) and "art\heads\<stem>gf<N>.frm".
[[nodiscard]] std::string PhonemeArtPath(const std::string& Stem, THeadMood Mood);
[[nodiscard]] std::string FidgetArtPath(const std::string& Stem, THeadMood Mood, int32_t Number);

// A LIP file's codes and marker positions (bytes of 16-bit sound, as the game
// counts its play cursor); Codes[i] belongs to Markers[i].
struct TLipTimeline {
    std::vector<uint8_t> Codes;
    std::vector<uint32_t> Markers;
    uint64_t SoundEnd = UINT64_MAX;  // bytes of sound; past it the sound has ended
};
[[nodiscard]] TLipTimeline TimelineOf(const TFalloutLipFileV2& Lip, uint64_t SoundEnd = UINT64_MAX);

struct THeadFrameChoice {
    int32_t Marker = 0;  // the marker whose phoneme shows
    int32_t Code = 0;
    int32_t Frame = 0;        // in the phoneme art
    bool SpeechOver = false;  // past the last marker or the sound's end: frame 0
};

// The engine's choice at play position Position: the phoneme of the last
// marker before it; past the last marker, or once the sound has ended, the
// speech is over and frame 0 shows (so the last marker's phoneme never does).
// A code above 41 shows frame 0.
[[nodiscard]] THeadFrameChoice HeadFrameAt(const TLipTimeline& Lip, uint64_t Position);

// The engine's running x offset when the frame at Position is drawn: it
// draws on each change of phoneme, adds each drawn frame's x offset, and
// starts again from 0 at every drawing of frame 0.
[[nodiscard]] int32_t HeadOffsetAt(const TLipTimeline& Lip, const TFrmFile& Art, uint64_t Position);

// The head area as the game composes it: frame Frame bottom-aligned and
// centred, moved by the art's shift and OffsetX, index 0 transparent, over
// black; Scale 1 or 2. A frame the art lacks leaves the area empty, as the
// game does. What the game would draw outside the area is cut off.
[[nodiscard]] TRgbImage ComposeHead(const TFrmFile& Art, const TPalette& Palette, int32_t Frame, int32_t OffsetX,
                                    int32_t Scale);

// One head of a game, its phoneme art in one mood and the game's palette.
class TTalkingHead {
public:
    // Raises EGameDataError when the phoneme art or the palette is missing or damaged.
    TTalkingHead(TGameFolder& Game, const THeadEntry& Head, THeadMood Mood);

    [[nodiscard]] const THeadEntry& Head() const { return FHead; }
    [[nodiscard]] THeadMood Mood() const { return FMood; }
    [[nodiscard]] const TFrmFile& Art() const { return FArt; }
    [[nodiscard]] const std::string& ArtPath() const { return FArtPath; }
    [[nodiscard]] const TPalette& Palette() const { return FPalette; }
    // What in the art would go wrong in the game (fidgets heads.lst names but the data lacks).
    [[nodiscard]] const std::vector<std::string>& ArtProblems() const { return FArtProblems; }

    // The head area at Position; IgnoreOffsets draws every frame without the running x offset.
    [[nodiscard]] TRgbImage Render(const TLipTimeline& Lip, uint64_t Position, int32_t Scale, bool IgnoreOffsets) const;
    // What in a LIP file would go wrong with this head: codes above 41, and
    // phonemes shown with a frame the art lacks (the head vanishes).
    [[nodiscard]] std::vector<std::string> LipProblems(const TLipTimeline& Lip) const;

private:
    THeadEntry FHead;
    THeadMood FMood;
    std::string FArtPath;
    TFrmFile FArt;
    TPalette FPalette;
    std::vector<std::string> FArtProblems;
};

// The head whose speech folder holds the LIP file (sound\speech\<head>\NAME.LIP),
// or empty when the file lies elsewhere.
[[nodiscard]] std::string HeadOfSpeechFolder(const std::string& LipFile);

// The problem of a LIP file whose sound name is not the ACM file beside it
// (AcmName, without extension), or empty when they agree (case is ignored).
[[nodiscard]] std::string AcmNameProblem(const std::string& LipAcmName, const std::string& AcmName);

}  // namespace quorvane
