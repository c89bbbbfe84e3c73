// heads.lst, FRM art and the palette as the engine reads them, and the
// message for each kind of damage.

#include <gtest/gtest.h>

#include "gamedata/uDatArchive.h"
#include "gamedata/uFrmFile.h"
#include "gamedata/uHeadList.h"
#include "gamedata/uPalette.h"
#include "support/GameDataBytes.h"
#include "support/Throws.h"

namespace quorvane::test {
namespace {

TEST(HeadList, LinesAreReadAsTheEngineReadsThem) {
    const std::string Text =
        "reser\r\n"
        "mrcus,3,3,3\r\n"
        "\r\n"
        "ElDer 2,2,2\n"
        "verylongheadname,5\n"
        "tab\t7\n"
        "odd,4,1,2\n"
        "last;comment,2";
    // The stem ends at a comma, space, tab or semicolon and is cut to 12 characters. The count is
    // the number after the first comma: 4 for the odd line, and 0 for the tab line, whose 7
    // follows no comma. A comma behind the semicolon still counts, so the last line has 2.
    const auto Heads = ParseHeadList(Text, "heads.lst");
    const struct {
        std::string Stem;
        int32_t Fidgets;
    } Want[] = {{"reser", 0},        {"mrcus", 3}, {"", 0},    {"ElDer", 2},
                {"verylonghead", 5}, {"tab", 0},   {"odd", 4}, {"last", 2}};
    ASSERT_EQ(Heads.size(), std::size(Want));
    for (size_t I = 0; I < Heads.size(); ++I) {
        SCOPED_TRACE(I);
        // The blank line takes number 2; leaving it out would shift the numbers of the heads after
        // it.
        EXPECT_EQ(Heads[I].Number, static_cast<int32_t>(I));
        EXPECT_EQ(Heads[I].Stem, Want[I].Stem);
        EXPECT_EQ(Heads[I].FidgetCount, Want[I].Fidgets);
    }
    // A head is found by its name in any case or by its number. The numbers end at 7, so 8 finds
    // nothing, and an empty name does not match the blank line's entry.
    EXPECT_EQ(FindHead(Heads, "ELDER"), &Heads[3]);
    EXPECT_EQ(FindHead(Heads, "1"), &Heads[1]);
    EXPECT_EQ(FindHead(Heads, "8"), nullptr);
    EXPECT_EQ(FindHead(Heads, "nobody"), nullptr);
    EXPECT_EQ(FindHead(Heads, ""), nullptr);
}

TEST(HeadList, DamageIsRefused) {
    // The length 6 must be given, as a string built from the literal alone would end at the NUL.
    EXPECT_THAT([] { (void)ParseHeadList(std::string("a\nb\0c\n", 6), "heads.lst"); },
                ThrowsExactly<EGameDataError>("heads.lst: holds a NUL byte; it is no text"));
    EXPECT_THAT([] { (void)ParseHeadList("a\n" + std::string(200, 'x') + "\n", "heads.lst"); },
                ThrowsExactly<EGameDataError>("heads.lst: line 2 is longer than the 199 bytes the game reads at once"));
    // 198 characters and the line break make 199 bytes, which just fits.
    EXPECT_EQ(ParseHeadList(std::string(198, 'x') + "\n", "heads.lst").size(), 1u);
}

TEST(FrmFile, FramesComeOutWithTheirSizesOffsetsAndPixels) {
    TFrmFields F;
    F.Fps = 0;
    F.ShiftX = -3;
    F.Frames = {{2, 1, 5, -1, {1, 2}}, {1, 2, -7, 0, {3, 4, 9, 9}, 4}};  // a count above W x H is skipped
    // This frame is found only if the reader steps over all four pixel bytes of the one before; a
    // step of 1 x 2 bytes would land on the two 9s.
    F.Frames.push_back({1, 1, 0, 0, {5}});
    const TFrmFile Frm = TFrmFile::FromBytes(FrmBytes(F), "x.frm");
    // A rate of 0 in the file is read as 10.
    EXPECT_EQ(Frm.FramesPerSecond(), 10);
    EXPECT_EQ(Frm.ShiftX(), -3);
    ASSERT_EQ(Frm.FrameCount(), 3);
    EXPECT_EQ(Frm.Frames()[0].Pixels, (TBytes{1, 2}));
    EXPECT_EQ(Frm.Frames()[0].OffsetX, 5);
    EXPECT_EQ(Frm.Frames()[0].OffsetY, -1);
    EXPECT_EQ(Frm.Frames()[1].Pixels, (TBytes{3, 4}));
    EXPECT_EQ(Frm.Frames()[1].OffsetX, -7);
    EXPECT_EQ(Frm.Frames()[2].Pixels, TBytes{5});
}

TEST(FrmFile, DamageIsRefusedWithWhatIsWrong) {
    // Two whole 4 x 3 frames, numbered 0 and 1 in the messages; the cases that use them change one
    // thing each.
    const auto Good = [] {
        TFrmFields F;
        F.Frames = {SolidFrame(4, 3, 7), SolidFrame(4, 3, 8)};
        return F;
    };
    const struct {
        const char* Label;
        std::function<TBytes()> Bytes;
        std::string Message;
    } Cases[] = {
        {"short header", [] { return TBytes(61); }, "x.frm: 61 bytes, shorter than the 62-byte FRM header"},
        {"frame count",
         [&] {
             auto F = Good();
             F.FrameCount = 1001;
             return FrmBytes(F);
         },
         "x.frm: claims 1001 frames (at most 1000)"},
        {"more frames than data",
         [&] {
             auto F = Good();
             // The count is raised while the frames stay two, so the missing one is frame 2.
             F.FrameCount = 3;
             return FrmBytes(F);
         },
         "x.frm: frame 2 starts past the end of the file"},
        {"pixels cut",
         [&] {
             TBytes B = FrmBytes(Good());
             B.pop_back();
             return B;
         },
         "x.frm: frame 1 runs past the end of the file"},
        {"too few pixel bytes",
         [&] {
             auto F = Good();
             F.Frames[0].PixelCount = 11;
             return FrmBytes(F);
         },
         "x.frm: frame 0 holds 11 pixel bytes for 4 x 3 pixels"},
        {"too wide",
         [&] {
             auto F = Good();
             F.Frames[1] = SolidFrame(641, 1, 1);
             return FrmBytes(F);
         },
         "x.frm: frame 1 is 641 x 1 pixels (at most 640 x 480)"},
        {"first frame past the end",
         [&] {
             TBytes B = FrmBytes(Good());
             // This sets the highest byte of the big-endian offset to the first frame, which then
             // points far past the end.
             B[0x22] = 0x7F;
             return B;
         },
         "x.frm: frame 0 starts past the end of the file"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Label);
        EXPECT_THAT([&] { (void)TFrmFile::FromBytes(C.Bytes(), "x.frm"); }, ThrowsExactly<EGameDataError>(C.Message));
    }
}

TEST(Palette, ColoursAreScaledByFourAndUnmappedEntriesAreBlack) {
    TBytes B(768, 0);
    B[3] = 63, B[4] = 1, B[5] = 0;    // entry 1
    B[6] = 64, B[7] = 10, B[8] = 10;  // entry 2: a channel above 63
    const TPalette P = TPalette::FromBytes(B, "color.pal");
    // An entry takes three bytes, so entry 1 starts at byte 3, and its 63 and 1 become 252 and 4.
    // In entry 2 the single 64 turns the whole colour black, although the two 10s are in range.
    EXPECT_EQ(P.Color(1), (TRgb{252, 4, 0}));
    EXPECT_EQ(P.Color(2), (TRgb{0, 0, 0}));
    EXPECT_THAT([] { (void)TPalette::FromBytes(TBytes(767), "color.pal"); },
                ThrowsExactly<EGameDataError>("color.pal: 767 bytes, shorter than the 768 bytes of its 256 colours"));
}

}  // namespace
}  // namespace quorvane::test
