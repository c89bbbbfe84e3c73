// A game folder of each kind, written here: the game told from its
// archives, files found in the engine's order whatever their case.

#include <gtest/gtest.h>

#include "gamedata/uGameFolder.h"
#include "support/GameDataBytes.h"
#include "support/Throws.h"

namespace quorvane::test {
namespace {

// A file that was not found shows as (none), so it cannot be mistaken for an empty one.
std::string Text(const std::optional<TBytes>& B) { return B ? std::string(B->begin(), B->end()) : "(none)"; }

TEST(GameFolder, EachLayoutFindsTheHeadArtAndTellsTheGame) {
    const struct {
        TGameLayout Layout;
        TGameVersion Game;
    } Cases[] = {{TGameLayout::Fallout1Archives, TGameVersion::gvFallout1},
                 {TGameLayout::Fallout2Archives, TGameVersion::gvFallout2},
                 {TGameLayout::LooseData, TGameVersion::gvUnknown}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Layout));
        TTempDir Dir;
        WriteGameFolder(Dir.Path(), C.Layout);
        TGameFolder Game(Utf8Text(Dir.Path()));
        // The loose layout has no archive to tell the game from, so its game stays unknown while
        // its files are still found.
        EXPECT_EQ(Game.Game(), C.Game);
        for (const char* Path : {"art\\heads\\testernp.frm", "ART/HEADS/TESTERNP.FRM", "Color.Pal"})
            EXPECT_TRUE(Game.Exists(Path)) << Path;
        EXPECT_EQ(Game.ReadFile("art\\heads\\testergp.frm"), HeadPhonemeFrm());
        EXPECT_EQ(Game.ReadFile("art/heads/missing.frm"), std::nullopt);
        // color.pal was found just above, but a path that goes through .. is not resolved to it.
        EXPECT_FALSE(Game.Exists("art\\..\\color.pal"));
    }
}

TEST(GameFolder, Fallout2LooksInPatchesThenDataThenCritterThenMaster) {
    TTempDir Dir;
    // Each archive holds text\a.txt with content that names the archive, which shows whose copy
    // was read, and one file that no other archive has, which shows that later sources are still
    // reached.
    const auto Dat = [&](const char* Name, const std::string& Content) {
        WriteBytes(Dir.Path() / Name,
                   Dat2Bytes({{"text\\a.txt", TBytes(Content.begin(), Content.end()), TDatPack::Zlib},
                              {std::string("text\\only_") + Name, {'1'}}}));
    };
    Dat("master.dat", "master");
    Dat("critter.dat", "critter");
    Dat("patch000.dat", "patch000");
    Dat("patch001.dat", "patch001");
    std::filesystem::create_directories(Dir.Path() / "DATA" / "Text");
    WriteBytes(Dir.Path() / "DATA" / "Text" / "B.TXT", {'d', 'a', 't', 'a'});
    TGameFolder Game(Utf8Text(Dir.Path()));
    // The patch with the higher number comes first. The data folder is listed as it is spelled on
    // disk, and the game folder itself comes last.
    EXPECT_EQ(Game.SourceNames(), (std::vector<std::string>{"patch001.dat", "patch000.dat", "DATA\\", "critter.dat",
                                                            "master.dat", Utf8Text(Dir.Path().filename()) + "\\"}));
    EXPECT_EQ(Text(Game.ReadFile("text\\a.txt")), "patch001");
    EXPECT_EQ(Text(Game.ReadFile("text/b.txt")), "data");
    EXPECT_EQ(Game.SourceOf("text\\only_master.dat"), "master.dat");
    EXPECT_EQ(Game.SourceOf("text\\only_critter.dat"), "critter.dat");
    // The patches win over a loose file.
    WriteBytes(Dir.Path() / "DATA" / "Text" / "a.txt", {'l', 'o', 'o', 's', 'e'});
    EXPECT_EQ(Text(Game.ReadFile("text\\a.txt")), "patch001");
    EXPECT_EQ(Text(Game.ReadFile("TEXT\\ONLY_MASTER.DAT")), "1");
}

TEST(GameFolder, Fallout1LooksInDataFirstAndKeepsCritterArtInItsOwnArchive) {
    TTempDir Dir;
    // The letter in each file names its source: m for master, c for critter, d for the data
    // folder. The palette is in master and data, the other two files are in both archives, and of
    // those critter.dat wins only the one under art\critters.
    WriteBytes(Dir.Path() / "MASTER.DAT",
               Dat1Bytes({{"color.pal", {'m'}}, {"art\\critters\\x.frm", {'m'}}, {"text\\a.txt", {'m'}}}));
    WriteBytes(Dir.Path() / "critter.dat", Dat1Bytes({{"art\\critters\\x.frm", {'c'}}, {"text\\a.txt", {'c'}}}));
    std::filesystem::create_directories(Dir.Path() / "data");
    WriteBytes(Dir.Path() / "data" / "COLOR.PAL", {'d'});
    TGameFolder Game(Utf8Text(Dir.Path()));
    EXPECT_EQ(Game.Game(), TGameVersion::gvFallout1);
    EXPECT_EQ(Text(Game.ReadFile("color.pal")), "d");
    EXPECT_EQ(Text(Game.ReadFile("art\\critters\\x.frm")), "c");
    EXPECT_EQ(Text(Game.ReadFile("text\\a.txt")), "m");
}

TEST(GameFolder, Fallout2ReadsGzipLooseFiles) {
    TTempDir Dir;
    WriteGameFolder(Dir.Path(), TGameLayout::Fallout2Archives);
    // gzip framing around the same deflate data as zlib's.
    const TBytes Plain = {'g', 'z', 'i', 'p', 'p', 'e', 'd'};
    TBytes Z = ZlibBytes(Plain);
    // The ten-byte gzip header: two magic bytes, method 8 for deflate, and flags 0, so no optional
    // field stands before the data.
    TBytes Gz = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};
    // zlib wraps the deflate data in a 2-byte header and a 4-byte checksum; both are cut off here.
    // gzip ends instead with the CRC-32 and the length of the plain bytes, both little-endian.
    Gz.insert(Gz.end(), Z.begin() + 2, Z.end() - 4);
    PutU32LE(Gz, static_cast<uint32_t>(crc32(0, Plain.data(), static_cast<uInt>(Plain.size()))));
    PutU32LE(Gz, static_cast<uint32_t>(Plain.size()));
    std::filesystem::create_directories(Dir.Path() / "data" / "text");
    WriteBytes(Dir.Path() / "data" / "text" / "g.txt", Gz);
    TGameFolder Game(Utf8Text(Dir.Path()));
    EXPECT_EQ(Game.ReadFile("text\\g.txt"), Plain);
}

TEST(GameFolder, FoldersThatAreNoGameAreRefused) {
    TTempDir Dir;
    const std::string Missing = Utf8Text(Dir.Path() / "nowhere");
    EXPECT_THAT([&] { TGameFolder G(Missing); }, ThrowsExactly<EGameDataError>("Game folder not found: " + Missing));
    // The folder exists and has a subfolder, but sounds is not sound, so it does not count as game
    // data.
    std::filesystem::create_directories(Dir.Path() / "empty" / "sounds");
    const std::string Empty = Utf8Text(Dir.Path() / "empty");
    EXPECT_THAT(
        [&] { TGameFolder G(Empty); },
        ThrowsExactly<EGameDataError>(
            Empty + " holds neither the game's archives (master.dat, critter.dat) nor its data (art, sound, text)"));
    // A master.dat that is no archive stops the opening instead of being passed over, and the
    // message gives its full path.
    WriteBytes(Dir.Path() / "master.dat", {'n', 'o', 't', ' ', 'a', ' ', 'd', 'a', 't'});
    const std::string Master = Utf8Text(Dir.Path() / "master.dat");
    EXPECT_THAT([&] { TGameFolder G(Utf8Text(Dir.Path())); },
                ThrowsExactly<EGameDataError>(Master + ": not a Fallout 1 or Fallout 2 DAT archive"));
}

}  // namespace
}  // namespace quorvane::test
