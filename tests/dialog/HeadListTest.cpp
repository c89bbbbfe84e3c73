/*
 * Reads the head list the way the engine does and looks up single heads in a game folder that
 * holds the list as a loose file. The parsing test fixes where a name ends and what counts as an
 * entry, on which the head numbers of the second test depend.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Exceptions.h"
#include "dialog/uHeadList.h"
#include "support/TempDir.h"
#include "support/Throws.h"

namespace quorvane {
namespace {

using ::testing::ElementsAre;

TEST(HeadListTest, ReadsStemsAsTheEngine) {
    // A name ends at a comma, space, tab or semicolon and is cut to 12 characters. The blank line
    // stays as an empty entry, since dropping it would shift the number of each later head.
    EXPECT_THAT(ReadHeadList("reser\r\nmrcus,3,3,3\r\n\r\nmy ron\ttab\nsemi;x\nabcdefghijklmnop,1\nlast"),
                ElementsAre("reser", "mrcus", "", "my", "semi", "abcdefghijkl", "last"));
    // fgets reads 199 bytes at a time: a longer line is two entries.
    EXPECT_THAT(ReadHeadList(std::string(199, 'a') + "bb\nc\n"), ElementsAre("aaaaaaaaaaaa", "bb", "c"));
    EXPECT_THAT(ReadHeadList(""), ElementsAre());
}

TEST(HeadListTest, FindsTheLooseListInAGameFolder) {
    test::TTempDir Dir;
    std::filesystem::create_directories(Dir.Path() / "DATA" / "Art" / "HEADS");
    const std::string List = "reser\nmrcus,3,3,3\n\nelder,3,3,3\n";
    Dir.Write("DATA/Art/HEADS/HEADS.LST", test::TBytes(List.begin(), List.end()));
    const std::string Game = Dir.Path().string();
    EXPECT_EQ(HeadStemFromGame(Game, 3), "elder");
    EXPECT_EQ(HeadStemFromGame(Game, 1), "mrcus");
    // The messages give the path as it was found on disk, so the expected text is built from the
    // finder's own answer.
    const std::string Found = FindHeadList(Game);
    EXPECT_THAT([&] { (void)HeadStemFromGame(Game, 2); },
                test::ThrowsExactly<Exception>("Head 2 has no name in " + Found));
    EXPECT_THAT([&] { (void)HeadStemFromGame(Game, 4); },
                test::ThrowsExactly<Exception>("Head 4 is not in " + Found + " (it lists heads 0 to 3)"));
    test::TTempDir Empty;
    EXPECT_THAT([&] { (void)HeadStemFromGame(Empty.Path().string(), 0); },
                test::ThrowsExactly<Exception>("No loose art/heads/heads.lst in " + Empty.Path().string()));
}

}  // namespace
}  // namespace quorvane
