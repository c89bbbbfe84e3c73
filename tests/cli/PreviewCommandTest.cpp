// quorvane-cli preview on synthetic game folders: each PNG frame shows the
// head frame the game would, the sound is written beside them, problems go
// to standard error and the ffmpeg command to standard output.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "CliRun.h"
#include "audio/uAcmEncoder.h"
#include "base/ByteOrder.h"
#include "cli/uPreviewCommand.h"
#include "support/FileSizeLimit.h"
#include "support/GameDataBytes.h"
#include "support/LipBytes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

// The frames 0 to 8 in turn, 0.2 seconds each (8820 bytes of sound), then the end.
const std::vector<uint8_t> Codes = {0, 2, 19, 1, 23, 25, 17, 8, 9};
// A position counts bytes of decoded 16-bit sound at 44100 bytes a second, so 0.2 seconds make
// 8820. The expected frame numbers, file sizes and pixel colors below all rest on this value.
constexpr uint32_t Step = 8820;
// Nine codes of 8820 bytes make 79380 bytes, or 1.8 seconds.
constexpr uint32_t SoundBytes = 9 * Step;

// There is one marker more than there are codes: 0, 8820 and so on up to 79380. The last one
// closes the ninth phoneme and equals SoundBytes, so a change to Codes must change this loop and
// SoundBytes too.
std::vector<uint32_t> Markers() {
    std::vector<uint32_t> M;
    for (uint32_t I = 0; I <= 9; ++I) M.push_back(I * Step);
    return M;
}

// A decoded picture: rows from top to bottom, three bytes a pixel, without the filter bytes that
// the PNG rows carry.
struct TPixels {
    int Width = 0, Height = 0;
    TBytes Rgb;
    // There is no range check, so the point must lie inside the picture. In a picture 388 wide,
    // (194, 125) starts at byte (125 * 388 + 194) * 3 = 146082.
    [[nodiscard]] TBytes At(int X, int Y) const {
        const auto P = (static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)) * 3;
        return {Rgb[P], Rgb[P + 1], Rgb[P + 2]};
    }
};

// Our own PNG files: RGB, filter 0 on every row.
TPixels Png(const fs::path& File) {
    const TBytes B = ReadBytes(File);
    TPixels Px;
    TBytes Packed;
    // The chunks begin after the 8-byte signature. Each has a 4-byte length, a 4-byte type, the
    // data and a 4-byte checksum, so 12 bytes are needed around the data; the checksum is passed
    // over without a check.
    for (size_t P = 8; P + 12 <= B.size();) {
        const uint32_t Length = GetU32(B.data() + P, boBigEndian);
        const std::string Type(B.begin() + static_cast<ptrdiff_t>(P + 4), B.begin() + static_cast<ptrdiff_t>(P + 8));
        if (Type == "IHDR") {
            Px.Width = static_cast<int>(GetU32(B.data() + P + 8, boBigEndian));
            Px.Height = static_cast<int>(GetU32(B.data() + P + 12, boBigEndian));
        }
        // IDAT chunks are pieces of one zlib stream, so they are joined in file order before
        // anything is unpacked.
        if (Type == "IDAT")
            Packed.insert(Packed.end(), B.begin() + static_cast<ptrdiff_t>(P + 8),
                          B.begin() + static_cast<ptrdiff_t>(P + 8 + Length));
        P += 12 + Length;
    }
    // Each row has one filter byte before its pixels: 388 pixels take 1165 bytes.
    const size_t Row = static_cast<size_t>(Px.Width) * 3 + 1;
    TBytes Raw(Row * static_cast<size_t>(Px.Height));
    uLongf Size = static_cast<uLongf>(Raw.size());
    // Raw has the size the header calls for, so a stream that unpacks to more gives Z_BUF_ERROR.
    // EXPECT is used because ASSERT can only leave a function that returns void.
    EXPECT_EQ(uncompress(Raw.data(), &Size, Packed.data(), static_cast<uLong>(Packed.size())), Z_OK);
    // With filter 0 the bytes after the filter byte are the pixels themselves. Any other filter
    // would need its row undone first, and this copy would give wrong colors.
    for (size_t Y = 0; Y < static_cast<size_t>(Px.Height); ++Y)
        Px.Rgb.insert(Px.Rgb.end(), Raw.begin() + static_cast<ptrdiff_t>(Y * Row + 1),
                      Raw.begin() + static_cast<ptrdiff_t>((Y + 1) * Row));
    return Px;
}

// The color expected where the given head frame is drawn; the tests tell from it which frame a PNG
// shows. The shift multiplies each palette channel by four, so 63 becomes 252.
TBytes HeadColor(int Frame) {
    return {static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 0) << 2),
            static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 1) << 2),
            static_cast<uint8_t>(PaletteChannel(HeadIndex(Frame), 2) << 2)};
}

// Each test gets its own temporary folder with the paths below it. Dir must stay the first member,
// because the other paths are initialized from it. The fixture does not create Frames itself,
// which lets a test check that a failed command left no such folder.
class PreviewCommand : public ::testing::Test {
protected:
    TTempDir Dir;
    fs::path Game = Dir.Path() / "Fallout";
    // The last folder name is the head: commands without --head find "tester" from it.
    fs::path Speech = Dir.Path() / "mod" / "Sound" / "Speech" / "tester";
    fs::path Frames = Dir.Path() / "frames";

    // LINE.LIP (naming the sound LipName) and LINE.ACM of silence in the head's speech folder.
    fs::path WriteLine(const std::string& LipName = "LINE") {
        fs::create_directories(Speech);
        // LipName goes only into the LIP data. The files are named LINE either way, so another
        // LipName makes the stored name differ from the ACM file beside it.
        WriteBytes(Speech / "LINE.LIP", GameLipV2Bytes(Codes, Markers(), LipName));
        // A sample has two bytes, so 39690 zero samples decode to SoundBytes.
        WriteBytes(Speech / "LINE.ACM", TAcmEncoder().Encode(std::vector<int16_t>(SoundBytes / 2)).Bytes);
        return Speech / "LINE.LIP";
    }
    // The whole expected standard output, line end included. The WAV and MP4 are named after the
    // LIP file, and %05d matches frame names such as 00000.png.
    std::string Command(int Fps = 25) const {
        return "ffmpeg -framerate " + std::to_string(Fps) + " -i \"" + Utf8Text(Frames / "%05d.png") + "\" -i \"" +
               Utf8Text(Frames / "LINE.wav") + "\" -c:v libx264 -pix_fmt yuv420p -c:a aac \"" +
               Utf8Text(Frames / "LINE.mp4") + "\"\n";
    }
};

TEST_F(PreviewCommand, EachGameLayoutGivesTheFramesTheGameShowsAtEachTime) {
    for (const TGameLayout Layout :
         {TGameLayout::Fallout1Archives, TGameLayout::Fallout2Archives, TGameLayout::LooseData}) {
        SCOPED_TRACE(static_cast<int>(Layout));
        // Both folders are cleared for each layout, so that neither game data nor frames of the
        // layout before can satisfy the checks.
        fs::remove_all(Game);
        fs::remove_all(Frames);
        WriteGameFolder(Game, Layout);
        const fs::path Lip = WriteLine();
        const TCliResult R = RunCliWith({"preview", Utf8Text(Lip), "--game", Utf8Text(Game), "-o", Utf8Text(Frames)});
        ASSERT_EQ(R.Code, 0) << R.Err;
        EXPECT_EQ(R.Err, "");
        EXPECT_EQ(R.Out, Command());
        // 1.8 seconds at 25 per second, and the closed mouth after them.
        size_t Count = 0;
        for ([[maybe_unused]] const auto& E : fs::directory_iterator(Frames)) ++Count;
        // Frames 0 to 44 lie within the sound, frame 45 stands at byte 79380, its very end, and
        // frame 46 comes after it: 47 pictures.
        EXPECT_EQ(Count, 47u + 1u);  // and the WAV
        // A 44-byte WAV header and then the whole decoded sound.
        EXPECT_EQ(ReadBytes(Frames / "LINE.wav").size(), 44u + SoundBytes);
        // A position on a marker still belongs to the phoneme before it, hence Position - 1: frame
        // 5 at 8820 gives 8819 / 8820 = 0, frame 6 at 10584 gives 1. Position 0 is handled apart
        // because the unsigned subtraction would wrap around.
        for (int K = 0; K < 47; ++K) {
            // Phoneme i shows while marker i < position <= marker i + 1; 1764 bytes per frame.
            const uint32_t Position = static_cast<uint32_t>(K) * 1764;
            // At the sound's end (45) the speech is over.
            const int Want = Position >= SoundBytes ? 0 : Position == 0 ? 0 : static_cast<int>((Position - 1) / Step);
            char Name[16];
            std::snprintf(Name, sizeof Name, "%05d.png", K);
            const TPixels P = Png(Frames / Name);
            // The size is asserted first because At would read outside the pixels of a smaller
            // picture.
            ASSERT_EQ(P.Width, 388);
            ASSERT_EQ(P.Height, 200);
            EXPECT_EQ(P.At(194, 125), HeadColor(Want)) << Name;
        }
    }
}

TEST_F(PreviewCommand, ScaleFpsMoodAndAnotherSound) {
    WriteGameFolder(Game, TGameLayout::Fallout2Archives);
    const fs::path Lip = WriteLine();
    const fs::path Wav = Dir.Path() / "other.wav";
    TWavFields W;
    // 39690 bytes are 0.9 seconds, so the later markers of the LIP file lie past the end of this
    // sound.
    W.Data = TBytes(SoundBytes / 2, 0);  // half the length: the speech ends with the sound
    WriteBytes(Wav, WavBytes(W));
    const TCliResult R =
        RunCliWith({"preview", Utf8Text(Lip), "--game", Utf8Text(Game), "--head", "1", "--mood", "good", "--fps", "10",
                    "--scale", "2", "--audio", Utf8Text(Wav), "-o", Utf8Text(Frames)});
    ASSERT_EQ(R.Code, 0) << R.Err;
    // Only the frame rate differs from the default command: the output keeps the name LINE
    // although the sound came from other.wav.
    EXPECT_EQ(R.Out, Command(10));
    // The shorter size shows that the sound given with --audio was written, not LINE.ACM.
    EXPECT_EQ(ReadBytes(Frames / "LINE.wav").size(), 44u + SoundBytes / 2);
    // 0.9 seconds at 10 per second: frames 0 to 9, the last past the sound's end.
    EXPECT_TRUE(fs::exists(Frames / "00010.png"));
    // At 4410 bytes a frame, frame 9 stands at 39690, the sound's end, and frame 10 is the one
    // after it, so there is no frame 11.
    EXPECT_FALSE(fs::exists(Frames / "00011.png"));
    // Scale 2 doubles both sides, so the point (388, 250) checked below is (194, 125) of the
    // unscaled picture.
    const TPixels P = Png(Frames / "00004.png");
    ASSERT_EQ(P.Width, 776);
    // 0.4 s is 17640 bytes, on the third marker: still phoneme 1 (code 2, frame 1).
    EXPECT_EQ(P.At(388, 250), HeadColor(1));
}

TEST_F(PreviewCommand, OffsetsAccumulateUnlessIgnored) {
    // Every frame moves 5 pixels right of the one drawn before it.
    WriteGameFolder(Game, TGameLayout::LooseData, SyntheticHeadFiles(9, 5));
    const fs::path Lip = WriteLine();
    const TBytes Black = {0, 0, 0};
    // The same pixels are read in both passes. Without offsets the head stays further left, so
    // columns that are black in the first pass show its color in the second.
    for (const bool Ignore : {false, true}) {
        SCOPED_TRACE(Ignore);
        fs::remove_all(Frames);
        std::vector<std::string> Args = {"preview", Utf8Text(Lip), "--game", Utf8Text(Game), "-o", Utf8Text(Frames)};
        if (Ignore) Args.emplace_back("--ignore-offsets");
        ASSERT_EQ(RunCliWith(Args).Code, 0);
        // Frame 0 at time 0: 5 right; at 0.3 s frames 0, 1 drawn: 10 right. The head's left column is transparent.
        EXPECT_EQ(Png(Frames / "00000.png").At(135, 125), Ignore ? HeadColor(0) : Black);
        EXPECT_EQ(Png(Frames / "00000.png").At(140, 125), HeadColor(0));
        // Frame 7 is at byte 12348, in phoneme 1. Offsets add up per head frame drawn, not per
        // PNG: the repeats of frame 0 add nothing, so the shift is 10 here, not 40.
        EXPECT_EQ(Png(Frames / "00007.png").At(140, 125), Ignore ? HeadColor(1) : Black);
        EXPECT_EQ(Png(Frames / "00007.png").At(145, 125), HeadColor(1));
    }
}

TEST_F(PreviewCommand, ProblemsTheGameWouldHaveGoToStandardError) {
    // Five frames, 0 to 4, leave the codes for frames 5 to 8 without a picture.
    auto Files = SyntheticHeadFiles(5);
    // The fidget file goes while heads.lst still counts it, which is what the first warning
    // reports.
    std::erase_if(Files, [](const TDatFile& F) { return F.Path == "art\\heads\\testernf1.frm"; });
    WriteGameFolder(Game, TGameLayout::LooseData, Files);
    const fs::path Lip = WriteLine("GEN_2");
    const TCliResult R = RunCliWith({"preview", Utf8Text(Lip), "--game", Utf8Text(Game), "-o", Utf8Text(Frames)});
    // These are warnings, not errors: the preview is still made and the exit code stays 0.
    ASSERT_EQ(R.Code, 0) << R.Err;
    // The comparison fixes the order too: the missing file, the codes in phoneme order, then the
    // sound's name. Phonemes count from 0, so code 25 is phoneme 5. Frame 30, checked below, is at
    // 52920, exactly on marker 6, and so still shows phoneme 5.
    EXPECT_EQ(R.Err,
              "warning: art\\heads\\testernf1.frm is missing, though heads.lst gives tester 1 fidgets: the game then "
              "draws no lip frames at all\n"
              "warning: code 25 needs frame 5, but art\\heads\\testernp.frm has 5 frames: the head vanishes in the "
              "game while it is shown (first at phoneme 5)\n"
              "warning: code 17 needs frame 6, but art\\heads\\testernp.frm has 5 frames: the head vanishes in the "
              "game while it is shown (first at phoneme 6)\n"
              "warning: code 8 needs frame 7, but art\\heads\\testernp.frm has 5 frames: the head vanishes in the "
              "game while it is shown (first at phoneme 7)\n"
              "warning: code 9 needs frame 8, but art\\heads\\testernp.frm has 5 frames: the head vanishes in the "
              "game while it is shown (first at phoneme 8)\n"
              "warning: the LIP file names the sound GEN_2.ACM, but the ACM file beside it is LINE.ACM\n");
    // Where the head vanishes, the area is empty.
    EXPECT_EQ(Png(Frames / "00030.png").At(194, 125), (TBytes{0, 0, 0}));
}

TEST_F(PreviewCommand, WhatCannotBePreviewedIsSaid) {
    WriteGameFolder(Game, TGameLayout::Fallout2Archives);
    const fs::path Lip = WriteLine();
    // This file lies outside any speech folder and has no ACM beside it. Without --head the head
    // is the problem; with --head the command gets as far as the missing sound.
    const fs::path Loose = Dir.Path() / "LOOSE.LIP";
    WriteBytes(Loose, GameLipV2Bytes(Codes, Markers(), "LOOSE"));
    const std::string G = Utf8Text(Game), O = Utf8Text(Frames);
    const struct {
        std::vector<std::string> Args;
        std::string Err;
    } Cases[] = {
        {{"preview", Utf8Text(Loose), "--game", G, "-o", O},
         "error: Which head? Give --head: the LIP file is not in a sound\\speech\\<head>\\ folder\n"},
        {{"preview", Utf8Text(Lip), "--game", G, "--head", "nobody", "-o", O},
         "error: No head \"nobody\" in art\\heads\\heads.lst\n"},
        {{"preview", Utf8Text(Loose), "--game", G, "--head", "tester", "-o", O},
         "error: No LOOSE.ACM beside " + Utf8Text(Loose) + "; give the sound with --audio FILE\n"},
        {{"preview", Utf8Text(Lip), "--game", Utf8Text(Dir.Path() / "none"), "-o", O},
         "error: Game folder not found: " + Utf8Text(Dir.Path() / "none") + "\n"},
    };
    for (const auto& C : Cases) {
        const TCliResult R = RunCliWith(C.Args);
        EXPECT_EQ(R.Code, 1);
        // No ffmpeg command may be printed for a preview that was not made.
        EXPECT_EQ(R.Out, "");
        EXPECT_EQ(R.Err, C.Err);
    }
    // Every case must fail before the output folder is created. One check after the loop covers
    // them all, since nothing in the loop removes the folder.
    EXPECT_FALSE(fs::exists(Frames));
}

#ifndef _WIN32
// Frames and sound are saved as every output is: a write that fails (a full
// disk) names the file and keeps the one that was there.
TEST_F(PreviewCommand, AFailedWriteKeepsTheOldFrameAndSound) {
    WriteGameFolder(Game, TGameLayout::Fallout2Archives);
    const fs::path Lip = WriteLine();
    const std::vector<std::string> Args{"preview", Utf8Text(Lip), "--game", Utf8Text(Game), "-o", Utf8Text(Frames)};
    // A first run without a limit makes the files whose sizes set the limits below.
    ASSERT_EQ(RunCliWith(Args).Code, 0);
    uintmax_t LargestFrame = 0;
    for (const auto& E : fs::directory_iterator(Frames))
        if (E.path().extension() == ".png") LargestFrame = std::max(LargestFrame, E.file_size());
    // The second limit must let every PNG through and stop only the WAV, so the WAV has to be
    // larger than the largest frame by more than the 1000 bytes of margin.
    ASSERT_LT(LargestFrame + 1000, fs::file_size(Frames / "LINE.wav"));
    const TBytes Old(100, 'o');
    const struct {
        const char* File;
        uintmax_t Limit;  // what a file may grow to
    } Cases[] = {
        {"00000.png", fs::file_size(Frames / "00000.png") - 1},
        {"LINE.wav", LargestFrame + 1000},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        // The known old content differs from what the command writes, so the check below can tell
        // a kept file from a replaced one.
        WriteBytes(Frames / C.File, Old);
        TCliResult R;
        {
            // The limit holds only inside this block, so it is gone before the checks and before
            // the next case writes its file. R is declared outside to outlive it.
            const TFileSizeLimit Limit(static_cast<rlim_t>(C.Limit));
            R = RunCliWith(Args);
        }
        EXPECT_EQ(R.Code, 1);
        EXPECT_EQ(R.Err,
                  "error: Cannot write file \"" + Utf8Text(Frames / C.File) + "\". " + std::strerror(EFBIG) + "\n");
        EXPECT_EQ(ReadBytes(Frames / C.File), Old);
        // A failed write must also remove its temporary file. rfind with position 0 gives 0 only
        // for names that begin with .qv.
        for (const auto& E : fs::directory_iterator(Frames))
            EXPECT_NE(Utf8Text(E.path().filename()).rfind(".qv", 0), 0u) << "a temporary file stayed";
    }
}
#endif

}  // namespace
}  // namespace quorvane::test
