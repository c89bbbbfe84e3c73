// PNG files as another program reads them back.

#include <gtest/gtest.h>

#include <cstdlib>

#include "gamedata/uPngWriter.h"
#include "support/TempDir.h"

namespace quorvane::test {
namespace {

// Writes a small picture as PNG, has ffmpeg turn it back into raw RGB and compares the bytes, so
// the proof comes from a foreign decoder; without ffmpeg, and on Windows, just the signature is
// checked.
bool HaveFfmpeg() {
#ifdef _WIN32
    return false;
#else
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
#endif
}

TEST(PngWriter, FfmpegDecodesThePixelsExactly) {
    TRgbImage Image(37, 5);  // rows of an odd length
    // 53 is odd, so the 555 bytes run through all 256 values, and neighbours always differ.
    for (size_t I = 0; I < Image.Pixels.size(); ++I) Image.Pixels[I] = static_cast<uint8_t>((I * 53) % 256);
    const TBytes Png = PngBytes(Image);
    ASSERT_GE(Png.size(), 8u);
    EXPECT_EQ(TBytes(Png.begin(), Png.begin() + 8), (TBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    TTempDir Dir;
    SavePng(Dir.File("x.png"), Image);
    const std::string Command =
        "ffmpeg -v error -y -i '" + Dir.File("x.png") + "' -f rawvideo -pix_fmt rgb24 '" + Dir.File("x.rgb") + "'";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    EXPECT_EQ(ReadBytes(Dir.Path() / "x.rgb"), Image.Pixels);
}

}  // namespace
}  // namespace quorvane::test
