// The frame the engine shows at each play position, where it draws it, and
// what would go wrong in the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "gamedata/uGameFolder.h"
#include "gamedata/uPreviewExport.h"
#include "gamedata/uTalkingHead.h"
#include "support/GameDataBytes.h"
#include "support/Throws.h"

namespace quorvane::test {
namespace {

// Follows a talking head from the choice of a frame to the exported pictures. Hand-made timelines
// go through HeadFrameAt and HeadOffsetAt, whose answers are compared with tables, and
// ComposeHead's pictures are probed at single pixels near the frame's edges. The later tests write
// a game folder to disk, open it as a TGameFolder and build a TTalkingHead on it, in that order.
// Colours serve as labels: the expected colour is looked up from the frame number, so one probed
// pixel tells which frame was drawn.
std::string AsText(const TBytes& B) { return {B.begin(), B.end()}; }

// With the default SoundEnd the sound outlasts each position tested, so the markers alone decide
// when speech is over.
TLipTimeline Timeline(std::vector<uint8_t> Codes, std::vector<uint32_t> Markers, uint64_t SoundEnd = UINT64_MAX) {
    return {std::move(Codes), std::move(Markers), SoundEnd};
}

TEST(TalkingHead, TheFrameAtEachPositionFollowsTheEnginesMarkerRule) {
    // Five phonemes between six markers, as the game's files have them.
    const TLipTimeline Five = Timeline({1, 23, 25, 9, 0}, {0, 100, 200, 300, 400, 500});
    // A phoneme for the last marker too: never shown.
    const TLipTimeline Six = Timeline({1, 23, 25, 9, 13, 36}, {0, 100, 200, 300, 400, 500});
    const struct {
        const char* Label;
        // Timelines made inside the table are temporaries. Brace initialization of this plain
        // struct keeps them alive as long as Cases; giving the struct a constructor would leave
        // the reference dangling.
        const TLipTimeline& Lip;
        uint64_t Position;
        int32_t Marker, Code, Frame;
        bool Over;
    } Cases[] = {
        {"time 0: the first phoneme", Five, 0, 0, 1, 3, false},
        {"just past the first marker", Five, 1, 0, 1, 3, false},
        {"on a marker: still the phoneme before it", Five, 100, 0, 1, 3, false},
        {"just past a marker", Five, 101, 1, 23, 4, false},
        {"third", Five, 250, 2, 25, 5, false},
        {"fourth", Five, 400, 3, 9, 8, false},
        {"the last shown phoneme, up to the last marker", Five, 500, 4, 0, 0, false},
        {"past the last marker", Five, 501, 5, 0, 0, true},
        {"the last marker's own phoneme is never shown", Six, 501, 5, 0, 0, true},
        {"before it, the one before", Six, 450, 4, 13, 8, false},
        {"a code above 41 shows frame 0", Timeline({50, 2}, {0, 10, 20}), 5, 0, 50, 0, false},
        {"the sound has ended before the last marker", Timeline({2, 2}, {0, 10, 20}, 15), 15, 1, 0, 0, true},
        {"before the sound's end", Timeline({2, 8}, {0, 10, 20}, 15), 14, 1, 8, 7, false},
        {"no markers", Timeline({}, {}), 0, 0, 0, 0, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Label);
        const THeadFrameChoice Got = HeadFrameAt(C.Lip, C.Position);
        EXPECT_EQ(Got.SpeechOver, C.Over);
        EXPECT_EQ(Got.Frame, C.Frame);
        // Once speech is over only the frame matters, so Marker and Code in those rows are not
        // compared.
        if (!C.Over) {
            EXPECT_EQ(Got.Marker, C.Marker);
            EXPECT_EQ(Got.Code, C.Code);
        }
    }
}

TEST(TalkingHead, XOffsetsAddUpOnEachDrawnChangeAndRestartAtFrameZero) {
    TFrmFields F;
    for (int I = 0; I < 9; ++I) F.Frames.push_back(SolidFrame(4, 4, HeadIndex(I), static_cast<int16_t>(I + 1)));
    const TFrmFile Art = TFrmFile::FromBytes(FrmBytes(F), "x.frm");
    // Frames 3, 3 (same code: not drawn again), 1, 1 (another code: drawn again), 0, 3.
    const TLipTimeline Lip = Timeline({1, 1, 2, 12, 0, 4}, {0, 10, 20, 30, 40, 50, 60});
    // The sum starts with frame 3's shift, 4, and stays 4 at 15 because the same code is not drawn
    // again. Frame 1 adds 2 at 25 (6) and again at 35 (8), since codes 2 and 12 differ though
    // their frame is the same. Frame 0 restarts the sum at 1, frame 3 makes it 5, and past the
    // last marker frame 0 gives 1 again.
    const std::pair<uint64_t, int32_t> Want[] = {{0, 4}, {5, 4}, {15, 4}, {25, 6}, {35, 8}, {45, 1}, {55, 5}, {65, 1}};
    for (const auto& [Position, Offset] : Want) EXPECT_EQ(HeadOffsetAt(Lip, Art, Position), Offset) << Position;
}

struct THeadImage : ::testing::Test {
    TPalette Palette = TPalette::FromBytes(PaletteBytes(), "color.pal");
    TRgb Color(int Frame) const { return Palette.Color(HeadIndex(Frame)); }
    // Three bytes a pixel, row after row, with no bounds check: X and Y must lie inside the
    // picture, which is why the tests assert its size before probing.
    static TRgb At(const TRgbImage& I, int X, int Y) {
        const size_t P = (static_cast<size_t>(Y) * static_cast<size_t>(I.Width) + static_cast<size_t>(X)) * 3;
        return {I.Pixels[P], I.Pixels[P + 1], I.Pixels[P + 2]};
    }
};

TEST_F(THeadImage, FramesAreBottomAlignedCentredShiftedAndScaled) {
    const TFrmFile Art = TFrmFile::FromBytes(HeadPhonemeFrm(), "x.frm");
    const TRgb Black{};
    // (388 - 120) / 2 = 134; 200 - 150 = 50; the frame's own border is transparent.
    TRgbImage I = ComposeHead(Art, Palette, 4, 0, 1);
    ASSERT_EQ(I.Width, 388);
    ASSERT_EQ(I.Height, 200);
    // With its border of one pixel taken off, the frame covers columns 135 to 252 and rows 51 to
    // 198. The probes take both sides of these edges.
    EXPECT_EQ(At(I, 194, 125), Color(4));
    EXPECT_EQ(At(I, 135, 51), Color(4));
    EXPECT_EQ(At(I, 252, 198), Color(4));
    EXPECT_EQ(At(I, 134, 125), Black);
    EXPECT_EQ(At(I, 135, 50), Black);
    EXPECT_EQ(At(I, 253, 125), Black);
    EXPECT_EQ(At(I, 135, 199), Black);
    I = ComposeHead(Art, Palette, 4, 10, 1);
    EXPECT_EQ(At(I, 144, 125), Black);
    EXPECT_EQ(At(I, 145, 125), Color(4));
    // At scale 2 the first coloured pixel moves from (135, 51) to (270, 102); 269 and 101 still
    // belong to the doubled border.
    I = ComposeHead(Art, Palette, 7, 0, 2);
    ASSERT_EQ(I.Width, 776);
    ASSERT_EQ(I.Height, 400);
    EXPECT_EQ(At(I, 270, 102), Color(7));
    EXPECT_EQ(At(I, 269, 102), Black);
    EXPECT_EQ(At(I, 270, 101), Black);
    // Drawn past the area's edges: cut off, not wrapped.
    I = ComposeHead(Art, Palette, 4, 300, 1);
    EXPECT_EQ(At(I, 387, 125), Black);
    EXPECT_EQ(At(I, 0, 125), Black);
    // 134 - 190 = -56, so the left 56 columns are cut off and column 0 shows the inside of the
    // frame.
    I = ComposeHead(Art, Palette, 4, -190, 1);
    EXPECT_EQ(At(I, 0, 125), Color(4));
    // A frame the art lacks: no head at all.
    I = ComposeHead(Art, Palette, 9, 0, 1);
    EXPECT_TRUE(std::all_of(I.Pixels.begin(), I.Pixels.end(), [](uint8_t B) { return B == 0; }));
}

TEST_F(THeadImage, EachPhonemeShowsItsOwnFrameOfTheGamesHead) {
    TTempDir Dir;
    WriteGameFolder(Dir.Path(), TGameLayout::Fallout2Archives);
    TGameFolder Game(Utf8Text(Dir.Path()));
    const auto Heads = ParseHeadList(AsText(*Game.ReadFile(HeadListPath)), "heads.lst");
    const TTalkingHead Head(Game, *FindHead(Heads, "tester"), THeadMood::hmBad);
    // The letter before the p comes from the mood: b here, n for neutral and g for good in the
    // tests below.
    EXPECT_EQ(Head.ArtPath(), "art\\heads\\testerbp.frm");
    EXPECT_TRUE(Head.ArtProblems().empty());
    for (uint8_t Code = 0; Code <= 41; ++Code) {
        const TLipTimeline Lip = Timeline({Code, 0}, {0, 100, 200});
        // The expected colour comes from HeadFrameAt itself, so this proves that Render draws the
        // frame chosen there; the table of cases above checks the choice.
        EXPECT_EQ(At(Head.Render(Lip, 50, 1, false), 194, 125), Color(HeadFrameAt(Lip, 50).Frame)) << int{Code};
    }
}

TEST(TalkingHead, ProblemsTheGameWouldHaveAreNamed) {
    TTempDir Dir;
    auto Files = SyntheticHeadFiles(5);
    // Taken out before the folder is written, so the game data promises a fidget in heads.lst that
    // has no file.
    std::erase_if(Files, [](const TDatFile& F) { return F.Path == "art\\heads\\testernf1.frm"; });
    WriteGameFolder(Dir.Path(), TGameLayout::LooseData, Files);
    TGameFolder Game(Utf8Text(Dir.Path()));
    const THeadEntry Tester{1, "tester", 1};
    const TTalkingHead Neutral(Game, Tester, THeadMood::hmNeutral);
    EXPECT_EQ(Neutral.ArtProblems(),
              std::vector<std::string>{"art\\heads\\testernf1.frm is missing, though heads.lst gives tester 1 fidgets: "
                                       "the game then draws no lip frames at all"});
    // The missing file belongs to the neutral mood, so the good mood of the same head has nothing
    // to report.
    EXPECT_TRUE(TTalkingHead(Game, Tester, THeadMood::hmGood).ArtProblems().empty());
    // Code 9 needs frame 8 (twice, named once); 50 is past the table; 36 sits on the last marker.
    const TLipTimeline Lip = Timeline({0, 9, 2, 9, 50, 36}, {0, 10, 20, 30, 40, 50});
    EXPECT_EQ(
        Neutral.LipProblems(Lip),
        (std::vector<std::string>{
            "code 9 needs frame 8, but art\\heads\\testernp.frm has 5 frames: the head vanishes in the game while "
            "it is shown (first at phoneme 1)",
            "phoneme 4 has the code 50, above 41: the game reads past its table of frames (shown here as frame 0)"}));
    // Names that differ only in case count as the same; an empty string means no problem.
    EXPECT_EQ(AcmNameProblem("GEN_1", "gen_1"), "");
    EXPECT_EQ(AcmNameProblem("GEN_2", "GEN_1"),
              "the LIP file names the sound GEN_2.ACM, but the ACM file beside it is GEN_1.ACM");
    const THeadEntry Nobody{2, "nobody", 0};
    // Missing phoneme art is no entry in ArtProblems: the constructor throws, so no head object
    // comes into being.
    EXPECT_THAT([&] { TTalkingHead H(Game, Nobody, THeadMood::hmGood); },
                ThrowsExactly<EGameDataError>("art\\heads\\nobodygp.frm is not in the game data of " + Game.Folder()));
}

TEST(PreviewExport, StopsBeforeTheFrameItIsToldToAndKeepsTheFramesWritten) {
    TTempDir Dir;
    WriteGameFolder(Dir.Path() / "game", TGameLayout::LooseData);
    TGameFolder Game(Utf8Text(Dir.Path() / "game"));
    const TTalkingHead Head(Game, THeadEntry{1, "tester", 1}, THeadMood::hmNeutral);
    // One second at 10 frames a second: frames at 0 to 1 s, and the closed mouth after the last marker.
    const TLipTimeline Lip = Timeline({1, 23, 0}, {0, 14700, 29400, 44100});
    const std::string Out = Utf8Text(Dir.Path() / "out");
    std::vector<std::pair<uint64_t, uint64_t>> Asked;
    EXPECT_THAT(
        [&] {
            (void)ExportPreview(Head, Lip, std::vector<int16_t>(22050, 0), 22050, Out, "LINE", {10, 1, false},
                                [&](uint64_t Written, uint64_t Count) {
                                    Asked.emplace_back(Written, Count);
                                    // The answer true stops the export before the frame about to
                                    // be written. Frames are numbered from 0, so 00000 to 00002
                                    // stay on disk.
                                    return Written == 3;
                                });
        },
        ThrowsExactly<Exception>("Interrupted after 3 of 12 frames"));
    // The question comes before each frame, the first included, and not again after the stop.
    EXPECT_EQ(Asked, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 12}, {1, 12}, {2, 12}, {3, 12}}));
    EXPECT_TRUE(std::filesystem::exists(Dir.Path() / "out" / "00002.png"));
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "out" / "00003.png"));
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "out" / "LINE.wav"));
}

}  // namespace
}  // namespace quorvane::test
