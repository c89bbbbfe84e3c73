/*
 * Looks up a head's name by its number in a game folder, with the list once as a loose file, once
 * packed in an archive and once absent. The exact messages are checked as well, since they tell
 * the user which list was read and how far it goes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Exceptions.h"
#include "base/Platform.h"
#include "dialog/uDialogHead.h"
#include "support/GameDataBytes.h"
#include "support/TempDir.h"
#include "support/Throws.h"

namespace quorvane {
namespace {

// Heads count from 0 and the blank line takes number 2, so "elder" is head 3 and the list covers
// heads 0 to 3.
const std::string HeadList = "reser\r\nmrcus,3,3,3\r\n\r\nelder,3,3,3\r\n";

TEST(DialogHeadTest, StemsFromTheLooseListInAGameFolder) {
    test::TTempDir Dir;
    // The mixed case is deliberate: the lookup has to find the folders by name without regard to
    // case, also on a file system that tells case apart.
    std::filesystem::create_directories(Dir.Path() / "DATA" / "Art" / "HEADS");
    Dir.Write("DATA/Art/HEADS/HEADS.LST", test::TBytes(HeadList.begin(), HeadList.end()));
    const std::string Game = Dir.Path().string();
    EXPECT_EQ(HeadStemFromGame(Game, 3), "elder");
    EXPECT_EQ(HeadStemFromGame(Game, 1), "mrcus");
    // Named as the folder spells it, also where names ignore case.
    const std::string Found = PathToUtf8(Dir.Path() / "DATA" / "Art" / "HEADS" / "HEADS.LST");
    EXPECT_THAT([&] { (void)HeadStemFromGame(Game, 2); },
                test::ThrowsExactly<Exception>("Head 2 has no name in " + Found));
    EXPECT_THAT([&] { (void)HeadStemFromGame(Game, 4); },
                test::ThrowsExactly<Exception>("Head 4 is not in " + Found + " (it lists heads 0 to 3)"));
}

// Without a mod's loose copy the game reads the list from its archives.
TEST(DialogHeadTest, StemsFromTheGamesArchives) {
    test::TTempDir Dir;
    // Packed under its full path with backslashes and compressed, so the lookup must both find the
    // entry and unpack it.
    Dir.Write("master.dat", test::Dat2Bytes({{"art\\heads\\heads.lst", test::TBytes(HeadList.begin(), HeadList.end()),
                                              test::TDatPack::Zlib}}));
    Dir.Write("critter.dat", test::Dat2Bytes({}));
    EXPECT_EQ(HeadStemFromGame(Dir.Path().string(), 3), "elder");
    EXPECT_THAT([&] { (void)HeadStemFromGame(Dir.Path().string(), 7); },
                test::ThrowsExactly<Exception>("Head 7 is not in master.dat (it lists heads 0 to 3)"));
}

TEST(DialogHeadTest, AGameWithoutAHeadList) {
    test::TTempDir Dir;
    // A data folder exists but holds no head list, and there is no archive to turn to; the message
    // names the game folder.
    std::filesystem::create_directories(Dir.Path() / "data" / "text");
    EXPECT_THAT([&] { (void)HeadStemFromGame(Dir.Path().string(), 0); },
                test::ThrowsExactly<Exception>("No art\\heads\\heads.lst in " + Dir.Path().string()));
}

}  // namespace
}  // namespace quorvane
