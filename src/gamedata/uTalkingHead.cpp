/*
 * Works out which mouth frame a talking head shows at a sound position and draws it. A LIP file
 * becomes a timeline of codes and markers; the position selects a marker, its code selects a
 * frame, and the frame is drawn at an offset replayed from the start of the speech. No playback
 * state is kept between calls, so positions can be rendered in any order. Missing lip art or
 * palette raises an error, while flaws that the game itself would trip over are gathered as texts.
 */
#include "gamedata/uTalkingHead.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "base/StringUtils.h"
#include "gamedata/uGameFolder.h"
#include "lipformat/uFalloutLipFormatV2.h"
#include "model/uGameNames.h"
#include "model/uPhonemeTable.h"

namespace quorvane {

namespace {

const char* MoodLetter(THeadMood Mood) {
    switch (Mood) {
        case THeadMood::hmGood:
            return "g";
        case THeadMood::hmNeutral:
            return "n";
        case THeadMood::hmBad:
            return "b";
    }
    return "n";
}

// A marker without a code of its own counts as code 0, so the two lists may differ in length.
int32_t CodeAt(const TLipTimeline& Lip, size_t Marker) { return Marker < Lip.Codes.size() ? Lip.Codes[Marker] : 0; }

// The marker whose phoneme shows at Position (none before the first marker:
// the first phoneme shows from the start).
size_t MarkerAt(const TLipTimeline& Lip, uint64_t Position) {
    // The markers must be in ascending order. A marker takes effect only once Position is past it:
    // with markers 0, 100 and 200, position 100 still gives marker 0, and 101 gives marker 1.
    const auto It = std::lower_bound(Lip.Markers.begin(), Lip.Markers.end(), Position,
                                     [](uint32_t M, uint64_t P) { return uint64_t{M} < P; });
    return It == Lip.Markers.begin() ? 0 : static_cast<size_t>(It - Lip.Markers.begin()) - 1;
}

}  // namespace

std::string PhonemeArtPath(const std::string& Stem, THeadMood Mood) {
    return "art\\heads\\" + Stem + MoodLetter(Mood) + "p.frm";
}

std::string FidgetArtPath(const std::string& Stem, THeadMood Mood, int32_t Number) {
    return "art\\heads\\" + Stem + MoodLetter(Mood) + "f" + std::to_string(Number) + ".frm";
}

TLipTimeline TimelineOf(const TFalloutLipFileV2& Lip, uint64_t SoundEnd) {
    TLipTimeline T;
    T.SoundEnd = SoundEnd;
    T.Codes.reserve(static_cast<size_t>(Lip.PhonemeCount()));
    for (int32_t I = 0; I < Lip.PhonemeCount(); ++I) T.Codes.push_back(Lip.GetPhoneme(I).Code);
    T.Markers.reserve(static_cast<size_t>(Lip.MarkerCount()));
    for (int32_t I = 0; I < Lip.MarkerCount(); ++I) T.Markers.push_back(Lip.GetMarker(I).SampleOffset);
    return T;
}

THeadFrameChoice HeadFrameAt(const TLipTimeline& Lip, uint64_t Position) {
    THeadFrameChoice C;
    const size_t Count = Lip.Markers.size();
    const size_t J = MarkerAt(Lip, Position);
    // Speech is over without markers, from SoundEnd on, or past the last marker. With markers 0,
    // 100 and 200 and a later SoundEnd, position 200 still shows marker 1, while 201 is over.
    if (Count == 0 || Position >= Lip.SoundEnd || (J + 1 == Count && Position > Lip.Markers[J])) {
        C.SpeechOver = true;
        C.Marker = static_cast<int32_t>(Count == 0 ? 0 : Count - 1);
        return C;
    }
    C.Marker = static_cast<int32_t>(J);
    C.Code = CodeAt(Lip, J);
    C.Frame = HeadFrameOfCode(C.Code);
    return C;
}

// Each drawn frame moves the head by its own offset, so the place at Position depends on the
// frames before it, and these are replayed from the start. Frame 0 begins again from zero: with
// offsets 1, 4 and -2 for frames 0, 3 and 5, drawing 0, 3, 5, 0 gives 1, 5, 3, 1.
int32_t HeadOffsetAt(const TLipTimeline& Lip, const TFrmFile& Art, uint64_t Position) {
    int32_t Acc = 0;
    const auto Draw = [&](int32_t Frame) {
        if (Frame >= Art.FrameCount()) return;  // the game finds no frame and draws no head
        if (Frame == 0) Acc = 0;
        Acc += Art.Frames()[static_cast<size_t>(Frame)].OffsetX;
    };
    const THeadFrameChoice Now = HeadFrameAt(Lip, Position);
    if (Now.SpeechOver) {
        Draw(0);
        return Acc;
    }
    Draw(HeadFrameOfCode(CodeAt(Lip, 0)));
    // A repeated code is no new drawing and must not add its offset twice. Two different codes in
    // a row with the same frame do count as two.
    for (size_t I = 1; I <= static_cast<size_t>(Now.Marker); ++I)
        if (CodeAt(Lip, I) != CodeAt(Lip, I - 1)) Draw(HeadFrameOfCode(CodeAt(Lip, I)));
    return Acc;
}

TRgbImage ComposeHead(const TFrmFile& Art, const TPalette& Palette, int32_t Frame, int32_t OffsetX, int32_t Scale) {
    Scale = std::clamp(Scale, 1, 2);
    TRgbImage Image(HeadAreaWidth * Scale, HeadAreaHeight * Scale);
    // The picture starts out all zero, so a frame the art lacks gives plain black.
    if (Frame < 0 || Frame >= Art.FrameCount()) return Image;
    const TFrmFrame& F = Art.Frames()[static_cast<size_t>(Frame)];
    // Centred, then shifted: a frame 20 narrower than the area, with ShiftX 3 and OffsetX -1,
    // starts at 10 + 3 - 1 = 12.
    const int32_t Left = (HeadAreaWidth - F.Width) / 2 + Art.ShiftX() + OffsetX;
    const int32_t Top = HeadAreaHeight - F.Height;
    // The frame stands on the bottom edge, so one taller than the area has a negative Top; with -5
    // the first five rows are skipped. Columns are clipped in the same way on the left and right.
    for (int32_t Y = std::max(0, -Top); Y < F.Height && Top + Y < HeadAreaHeight; ++Y)
        for (int32_t X = std::max(0, -Left); X < F.Width && Left + X < HeadAreaWidth; ++X) {
            const uint8_t Index =
                F.Pixels[static_cast<size_t>(Y) * static_cast<size_t>(F.Width) + static_cast<size_t>(X)];
            if (Index == 0) continue;
            const TRgb& C = Palette.Color(Index);
            for (int32_t Dy = 0; Dy < Scale; ++Dy)
                for (int32_t Dx = 0; Dx < Scale; ++Dx) {
                    const size_t At = (static_cast<size_t>((Top + Y) * Scale + Dy) * static_cast<size_t>(Image.Width) +
                                       static_cast<size_t>((Left + X) * Scale + Dx)) *
                                      3;
                    Image.Pixels[At] = C.R;
                    Image.Pixels[At + 1] = C.G;
                    Image.Pixels[At + 2] = C.B;
                }
        }
    return Image;
}

TTalkingHead::TTalkingHead(TGameFolder& Game, const THeadEntry& Head, THeadMood Mood)
    : FHead(Head), FMood(Mood), FArtPath(PhonemeArtPath(Head.Stem, Mood)) {
    const auto Art = Game.ReadFile(FArtPath);
    if (!Art) throw EGameDataError(Format("%s is not in the game data of %s", {FArtPath, Game.Folder()}));
    FArt = TFrmFile::FromBytes(*Art, FArtPath);
    const auto Colors = Game.ReadFile(PalettePath);
    if (!Colors) throw EGameDataError(Format("%s is not in the game data of %s", {PalettePath, Game.Folder()}));
    FPalette = TPalette::FromBytes(*Colors, PalettePath);
    // Fidgets are numbered from 1. A missing one does not stop loading, since the lip frames can
    // still be drawn here; it is only noted.
    for (int32_t N = 1; N <= Head.FidgetCount; ++N)
        if (const std::string Fidget = FidgetArtPath(Head.Stem, Mood, N); !Game.Exists(Fidget))
            FArtProblems.push_back(
                Format("%s is missing, though heads.lst gives %s %d fidgets: the game then draws "
                       "no lip frames at all",
                       {Fidget, Head.Stem, Head.FidgetCount}));
}

TRgbImage TTalkingHead::Render(const TLipTimeline& Lip, uint64_t Position, int32_t Scale, bool IgnoreOffsets) const {
    const THeadFrameChoice C = HeadFrameAt(Lip, Position);
    return ComposeHead(FArt, FPalette, C.Frame, IgnoreOffsets ? 0 : HeadOffsetAt(Lip, FArt, Position), Scale);
}

std::vector<std::string> TTalkingHead::LipProblems(const TLipTimeline& Lip) const {
    std::vector<std::string> Problems;
    std::set<int32_t> Reported;
    // The last marker's phoneme is never shown.
    const size_t Shown = Lip.Markers.size() >= 2 ? Lip.Markers.size() - 1 : std::min<size_t>(Lip.Codes.size(), 1);
    // Each code is looked at once, at the first phoneme that uses it. With three markers, phonemes
    // 0 and 1 are covered.
    for (size_t I = 0; I < Shown; ++I) {
        const int32_t Code = CodeAt(Lip, I);
        if (!Reported.insert(Code).second) continue;
        if (Code > LipV2MaxPhonemeCode)
            Problems.push_back(
                Format("phoneme %d has the code %d, above 41: the game reads past its table of "
                       "frames (shown here as frame 0)",
                       {I, Code}));
        else if (HeadFrameOfCode(Code) >= FArt.FrameCount())
            Problems.push_back(
                Format("code %d needs frame %d, but %s has %d frames: the head vanishes in the game "
                       "while it is shown (first at phoneme %d)",
                       {Code, HeadFrameOfCode(Code), FArtPath, FArt.FrameCount(), I}));
    }
    return Problems;
}

std::string HeadOfSpeechFolder(const std::string& LipFile) {
    if (LipFile.empty()) return {};
    // Made absolute first, so that a bare file name also has its parents to test. For
    // sound/speech/abc/x.lip the result is abc.
    const std::filesystem::path Folder = std::filesystem::absolute(PathFromUtf8(LipFile)).parent_path();
    if (LowerCaseAscii(PathToUtf8(Folder.parent_path().filename())) != "speech" ||
        LowerCaseAscii(PathToUtf8(Folder.parent_path().parent_path().filename())) != "sound")
        return {};
    return PathToUtf8(Folder.filename());
}

// Both names come without extension, as the message adds it. An empty result means that they
// match.
std::string AcmNameProblem(const std::string& LipAcmName, const std::string& AcmName) {
    if (SameGameName(LipAcmName, AcmName)) return {};
    return Format("the LIP file names the sound %s.ACM, but the ACM file beside it is %s.ACM", {LipAcmName, AcmName});
}

}  // namespace quorvane
