// Real LIP files shipped with the game's world, read from the shared samples folder when it exists.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "LipTestSupport.h"
#include "base/StringUtils.h"
#include "lipformat/uFalloutLipFormatV2.h"
#include "support/Samples.h"

namespace quorvane {
namespace {

using test::TBytes;

const std::filesystem::path SamplesDir{QUORVANE_SAMPLES_DIR};

// Extension includes the dot, as path::extension() returns it, and case matters.
std::vector<std::filesystem::path> SampleFiles(const std::string& Extension) {
    std::vector<std::filesystem::path> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(SamplesDir))
        if (Entry.is_regular_file() && Entry.path().extension() == Extension) Files.push_back(Entry.path());
    // The order in which a directory is listed is unspecified; sorting makes runs repeatable.
    std::sort(Files.begin(), Files.end());
    return Files;
}

// Binary mode and istreambuf_iterator keep each byte, line ends and spaces included. A file that
// cannot be opened gives an empty array, not an exception.
TBytes ReadAll(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(In), {});
}

class GameLipSamples : public ::testing::Test {
protected:
    // Runs before each test body, and so before SampleFiles, whose directory_iterator throws when
    // the folder is absent.
    void SetUp() override { QUORVANE_NEED_SAMPLES(SamplesDir); }
};

TEST_F(GameLipSamples, EveryFileLoadsSavesBackAndSuitsTheGame) {
    const auto Files = SampleFiles(".lip");
    // With no files the loop would pass without having checked anything.
    ASSERT_FALSE(Files.empty());
    for (const auto& Path : Files) {
        SCOPED_TRACE(Path.filename().string());
        const TBytes Bytes = ReadAll(Path);
        TFalloutLipFileV2 Lip;
        ASSERT_TRUE(Lip.LoadFromFile(Path.string()));
        EXPECT_EQ(Lip.ByteOrder(), boBigEndian);
        EXPECT_TRUE(Lip.IsValid());
        EXPECT_EQ(Lip.GameCheck(), std::vector<std::string>{});

        TMemoryStream Out;
        Lip.SaveToStream(Out);
        EXPECT_EQ(Out.Bytes(), Bytes);

        // One frame per phoneme, each from its marker to the next; together they span the file.
        const TLipFrameArray Frames = Lip.ToLipFrames();
        // ASSERT, because the loop below uses one index for both frames and markers.
        ASSERT_EQ(static_cast<int32_t>(Frames.size()), Lip.PhonemeCount());
        for (size_t I = 0; I < Frames.size(); ++I)
            EXPECT_EQ(Frames[I].Time, Lip.GetMarker(static_cast<int32_t>(I)).SampleOffset / 44100.0);
        // The end is a rounded sum and gets a tolerance; the start times above are single
        // divisions and must match exactly.
        EXPECT_NEAR(Frames.back().Time + Frames.back().Duration, Lip.GetDuration(), 1e-9);
    }
}

TEST_F(GameLipSamples, TheShortModFileIsTheKnownFixture) {
    const auto Path = SamplesDir / "mcs43alt.lip";
    // Asked for separately, since the folder can exist without this file.
    QUORVANE_NEED_SAMPLES(Path);
    EXPECT_EQ(ReadAll(Path), test::RealGameLip());
}

TEST_F(GameLipSamples, TheLastMarkerOfAFilledObjectMatchesTheGamesFile) {
    // The game's last marker is 2 × the speech's sample count at 22050 Hz.
    size_t Compared = 0;
    for (const auto& Wav : SampleFiles(".wav")) {
        const auto LipPath = std::filesystem::path(Wav).replace_extension(".lip");
        if (!std::filesystem::exists(LipPath)) continue;
        TFalloutLipFileV2 Game;
        Game.LoadFromFile(LipPath.string());
        const std::string Name = UpperCaseAscii(Wav.stem().string());
        if (CharArrayToString(Game.Header().ACMFileName) != Name) continue;  // the LIP names other audio
        SCOPED_TRACE(Name);

        const TBytes Header = ReadAll(Wav);
        ASSERT_GE(Header.size(), 44u);
        // In a plain 44-byte WAV header, bytes 40 to 43 hold the data size, low byte first. At 2
        // bytes per sample, 24366 bytes are 12183 samples or about 0.5525 s, which at 44100
        // positions a second leads back to 24366.
        const uint32_t DataBytes = Header[40] | (Header[41] << 8) | (Header[42] << 16) | (Header[43] << 24);
        const double Seconds = (DataBytes / 2) / 22050.0;
        TFalloutLipFileV2 Made;
        // The frames end at 0.2 s, so the last marker has to come from Seconds. The empty
        // GameCheck below also requires at least 6 markers, made from just two frames.
        Made.FromLipFrames({{0, msClosed, 0, 0.1}, {0.1, msWideOpen, 0, 0.1}}, Name, Seconds);
        EXPECT_EQ(Made.Header().ACMFileLength, Game.Header().ACMFileLength);
        EXPECT_EQ(Made.GetMarker(Made.MarkerCount() - 1).SampleOffset,
                  Game.GetMarker(Game.MarkerCount() - 1).SampleOffset);
        EXPECT_EQ(Made.GameCheck(), std::vector<std::string>{});
        ++Compared;
    }
    // Fails the test if the two skips above left no pair to compare.
    EXPECT_GT(Compared, 0u);
}

}  // namespace
}  // namespace quorvane
