// Both archive formats read from bytes built here: what comes out of each
// kind of entry, and the message for each kind of damage.

#include <gtest/gtest.h>

#include <functional>

#include "gamedata/uDatArchive.h"
#include "support/GameDataBytes.h"
#include "support/Throws.h"

namespace quorvane::test {
namespace {

// Bytes that LZSS can pack (repeats) and some it cannot, over 16384 so that
// Fallout 1 splits them into blocks.
TBytes Sample(size_t Count) {
    // In each stretch of 300 bytes the first 200 are runs of up to seven equal letters from a to
    // e, and the last 100 step by 131 modulo 251, so no value comes twice within them. Byte 7 is
    // 'b', for example, and byte 200 is 200 * 131 % 251 = 96. The content depends on the index
    // alone, so it is the same on each run.
    TBytes B(Count);
    for (size_t I = 0; I < Count; ++I) B[I] = static_cast<uint8_t>(I % 300 < 200 ? (I / 7) % 5 + 'a' : (I * 131) % 251);
    return B;
}

// The name only labels the archive: it opens the messages and warnings expected below.
std::unique_ptr<TDatArchive> Archive(const TBytes& Bytes) { return TDatArchive::FromBytes(Bytes, "master.dat"); }

TEST(DatArchive, EveryKindOfEntryComesOutAsItWent) {
    const TBytes Big = Sample(40000), Small = Sample(100);
    const struct {
        const char* Label;
        bool Fallout1;
        TDatPack Pack;
    } Cases[] = {{"Fallout 1 stored", true, TDatPack::Stored},
                 {"Fallout 1 LZSS blocks", true, TDatPack::LzssBlocks},
                 {"Fallout 1 stored blocks", true, TDatPack::StoredBlocks},
                 {"Fallout 2 stored", false, TDatPack::Stored},
                 {"Fallout 2 zlib", false, TDatPack::Zlib}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Label);
        const std::vector<TDatFile> Files = {
            {"art\\heads\\ELDERNP.FRM", Big, C.Pack}, {"color.pal", Small, C.Pack}, {"text\\empty.txt", {}, C.Pack}};
        auto A = Archive(C.Fallout1 ? Dat1Bytes(Files) : Dat2Bytes(Files));
        EXPECT_EQ(A->ArchiveFormat(), C.Fallout1 ? TDatFormat::dfFallout1 : TDatFormat::dfFallout2);
        ASSERT_EQ(A->Entries().size(), 3u);
        // Any case, either separator, a leading ".\".
        for (const char* Path : {"art\\heads\\eldernp.frm", "ART/HEADS/ElderNP.frm", ".\\art\\heads\\ELDERNP.FRM"}) {
            const TDatEntry* E = A->Find(Path);
            ASSERT_NE(E, nullptr) << Path;
            EXPECT_EQ(A->Read(*E), Big);
        }
        EXPECT_EQ(A->Read(*A->Find("COLOR.PAL")), Small);
        EXPECT_TRUE(A->Read(*A->Find("text/empty.txt")).empty());
        // The path must match as a whole: neither a shortened file name nor the bare name without
        // its folders finds the entry.
        EXPECT_EQ(A->Find("art\\heads\\elder.frm"), nullptr);
        EXPECT_EQ(A->Find("eldernp.frm"), nullptr);
        EXPECT_TRUE(A->Warnings().empty());
    }
}

TEST(DatArchive, LzssBackReferencesReachTheRingsFirstSpacesAndOverlapTheirOwnOutput) {
    // A literal 'x' (ring 4078); 3 bytes from 4078, each read after the one
    // before was written ("xxx", not "x  "); 4 of the ring's first spaces; 'y'.
    const TBytes In = {0x09, 'x', 0xEE, 0xF0, 0x00, 0x01, 'y'};
    // The flag byte 0x09 is used from its lowest bit up: 1 for a literal, 0 and 0 for two
    // back-references, 1 for a literal. EE F0 holds the ring position 0xFEE = 4078 and the length
    // 0 + 3; 00 01 holds the position 0 and the length 1 + 3. That makes one x, three more, four
    // spaces and the y.
    TBytes Out;
    DecodeLzss(In.data(), In.size(), Out, 100, "test");
    EXPECT_EQ(std::string(Out.begin(), Out.end()), "xxxx    y");
}

TEST(DatArchive, LzssRefusesACutBackReferenceAndTooMuchOutput) {
    TBytes Out;
    // The flag byte 0 announces a back-reference, which takes two bytes, and only one is left.
    const TBytes Cut = {0x00, 0x01};
    EXPECT_THAT([&] { DecodeLzss(Cut.data(), Cut.size(), Out, 100, "x.frm"); },
                ThrowsExactly<EGameDataError>("x.frm: the LZSS data ends in the middle of a back-reference"));
    // The first call may have left bytes in Out, so it is emptied before the limit of 10 is
    // tested. The length below is the low four bits of the last byte plus 3, here 15 + 3.
    Out.clear();
    const TBytes Long = {0x00, 0x00, 0x0F};  // 18 bytes
    EXPECT_THAT([&] { DecodeLzss(Long.data(), Long.size(), Out, 10, "x.frm"); },
                ThrowsExactly<EGameDataError>("x.frm: the LZSS data unpacks to more than 10 bytes"));
}

TEST(DatArchive, DuplicateNamesKeepTheFirstWithAWarning) {
    // The two names differ only in case, which lookups ignore, so they count as one. The warning
    // quotes the second spelling, the one that is dropped.
    auto A = Archive(Dat2Bytes({{"a\\b.txt", {'1'}}, {"A\\B.TXT", {'2'}}}));
    EXPECT_EQ(A->Read(*A->Find("a/b.txt")), TBytes{'1'});
    EXPECT_EQ(A->Warnings(), std::vector<std::string>{"master.dat: A\\B.TXT is in the index twice; the first is used"});
}

// Damage at one place of an otherwise good archive, and the message it gives.
struct TDamage {
    const char* Label;
    bool Fallout1;
    std::function<void(TBytes&)> Damage;
    std::string Message;
    bool OnRead = false;  // the index opens; reading the entry fails
};

// Overwrites four bytes without growing the buffer, so At + 3 must lie inside it. The Fallout 1
// cases write big-endian and the Fallout 2 cases little-endian: 1 becomes 00 00 00 01 or 01 00 00
// 00.
void SetU32(TBytes& B, size_t At, uint32_t V, bool BigEndian) {
    for (size_t I = 0; I < 4; ++I) B[At + I] = static_cast<uint8_t>(V >> (8 * (BigEndian ? 3 - I : I)));
}

TEST(DatArchive, DamagedArchivesAreRefusedWithWhatIsWrong) {
    const TBytes Data = Sample(20000);
    const std::vector<TDatFile> F1 = {{"art\\heads\\x.frm", Data, TDatPack::LzssBlocks}};
    const std::vector<TDatFile> F2 = {{"art\\heads\\x.frm", Data, TDatPack::Zlib}};
    // Fallout 1 layout: header 16, names "." and "ART\HEADS" (1+1, 1+9), root block 16, heads block 16,
    // then the entry: name 1+5, flags, offset, unpacked, packed.
    const size_t Entry1 = 16 + 2 + 10 + 16 + 16 + 6;
    const TBytes D2 = Dat2Bytes(F2);
    // The archive ends with two 4-byte numbers, the first being the index size. The index takes 36
    // bytes: file count, name length, the 15 characters of the name, packing flag and three
    // numbers. So the flag is at Tree2 + 23, the unpacked size at Tree2 + 24 and the data offset
    // at Tree2 + 32. A file name of another length would shift these.
    const size_t Tree2 = D2.size() - 8 - (4 + 4 + 15 + 1 + 12);  // start of the index
    const TDamage Cases[] = {
        {"F1 folder count beyond the file", true, [](TBytes& B) { SetU32(B, 0, 100000, true); },
         "master.dat: the header claims 100000 folders, more than the file can hold"},
        {"F1 capacity below the count", true, [](TBytes& B) { SetU32(B, 4, 1, true); },
         "master.dat: the header makes room for 1 folders but claims 2"},
        {"F1 folder value size", true, [](TBytes& B) { SetU32(B, 8, 4, true); },
         "master.dat: the folder list has the value size 4 (it must be 0)"},
        {"F1 file value size", true, [](TBytes& B) { SetU32(B, 28 + 8, 12, true); },
         "master.dat: the file list of . has the value size 12 (it must be 16)"},
        {"F1 unknown flags", true, [&](TBytes& B) { SetU32(B, Entry1, 0x80, true); },
         "master.dat: ART\\HEADS\\X.FRM has the unknown packing flags 0x80"},
        {"F1 data past the end", true, [&](TBytes& B) { SetU32(B, Entry1 + 4, 0xFFFFFF, true); },
         "master.dat: ART\\HEADS\\X.FRM: its data runs past the end of the file"},
        {"F1 size beyond the bound", true, [&](TBytes& B) { SetU32(B, Entry1 + 8, 0x7FFFFFFF, true); },
         "master.dat: ART\\HEADS\\X.FRM claims 2147483647 bytes, more than the 67108864 a game file may have"},
        {"F1 name with ..", true,
         [](TBytes& B) {
             // The name ART\HEADS fills bytes 19 to 27, after its length byte at 18. Four
             // characters are replaced and HEADS is kept, which gives ..\XHEADS with the length
             // still right.
             B[19] = '.';
             B[20] = '.';
             B[21] = '\\';
             B[22] = 'X';
         },
         "master.dat: folder 1 has the unusable name \"..\\XHEADS\""},
        {"F1 block header of 0", true,
         [&](TBytes& B) {
             // A block starts with a two-byte header, and the first block is at the start of the
             // data.
             B[Entry1 + 16] = 0;
             B[Entry1 + 17] = 0;
         },
         "master.dat: ART\\HEADS\\X.FRM: an empty block after 0 of 20000 bytes", true},
        {"F1 blocks that unpack to less", true, [&](TBytes& B) { SetU32(B, Entry1 + 8, 30000, true); },
         "master.dat: ART\\HEADS\\X.FRM: the data ends after 20000 of 30000 bytes, where a block should start", true},
        {"F1 blocks that unpack to more", true, [&](TBytes& B) { SetU32(B, Entry1 + 8, 1000, true); },
         "master.dat: ART\\HEADS\\X.FRM: the LZSS data unpacks to more than 1000 bytes", true},
        {"F1 first folder not the root", true, [](TBytes& B) { B[17] = 'X'; },
         "master.dat: not a Fallout 1 or Fallout 2 DAT archive"},
        {"F2 index size too large", false, [](TBytes& B) { SetU32(B, B.size() - 8, 0xFFFFFF, false); },
         "master.dat: not a Fallout 1 or Fallout 2 DAT archive"},
        {"F2 file count beyond the index", false, [&](TBytes& B) { SetU32(B, Tree2, 1000, false); },
         "master.dat: the index claims 1000 files, more than its 36 bytes can hold"},
        {"F2 name length beyond the index", false, [&](TBytes& B) { SetU32(B, Tree2 + 4, 100, false); },
         "master.dat: entry 0 has a name length of 100, which the index cannot hold"},
        {"F2 packing flag 2", false, [&](TBytes& B) { B[Tree2 + 23] = 2; },
         "master.dat: art\\heads\\x.frm has the packing flag 2 (0 stored, 1 zlib)"},
        {"F2 data runs into the index", false, [&](TBytes& B) { SetU32(B, Tree2 + 32, 1000000, false); },
         "master.dat: art\\heads\\x.frm: its data runs into the index"},
        {"F2 rooted name", false, [&](TBytes& B) { B[Tree2 + 8] = '\\'; },
         "master.dat: entry 0 has the unusable name \"\\rt\\heads\\x.frm\""},
        {"F2 zlib header damaged", false, [&](TBytes& B) { B[0] = 0x12; },
         "master.dat: art\\heads\\x.frm: the data does not start with a zlib header", true},
        {"F2 zlib data damaged", false,
         [&](TBytes& B) {
             // The two zlib header bytes at the front stay as they are, so the header check passes
             // and the damage is met while unpacking.
             B[10] ^= 0xFF;
             B[11] ^= 0xFF;
             B[12] ^= 0x55;
         },
         "master.dat: art\\heads\\x.frm: the zlib data is damaged or does not unpack to 20000 bytes", true},
        {"F2 zlib unpacks to more", false, [&](TBytes& B) { SetU32(B, Tree2 + 24, 100, false); },
         "master.dat: art\\heads\\x.frm: the zlib data is damaged or does not unpack to 100 bytes", true},
        {"F2 a few bytes", false, [](TBytes& B) { B.resize(5); },
         "master.dat: not a Fallout 1 or Fallout 2 DAT archive"},
    };
    for (const TDamage& C : Cases) {
        SCOPED_TRACE(C.Label);
        // Each case damages a fresh copy, so that no damage carries over to the next.
        TBytes B = C.Fallout1 ? Dat1Bytes(F1) : D2;
        C.Damage(B);
        if (C.OnRead) {
            auto A = Archive(B);
            // This damage must not keep the archive from opening; the refusal has to come from the
            // read.
            ASSERT_EQ(A->Entries().size(), 1u);
            EXPECT_THAT([&] { (void)A->Read(A->Entries()[0]); }, ThrowsExactly<EGameDataError>(C.Message));
        } else {
            EXPECT_THAT([&] { (void)Archive(B); }, ThrowsExactly<EGameDataError>(C.Message));
        }
    }
}

TEST(DatArchive, EveryCutOfAnArchiveIsRefusedOrReadsCleanly) {
    for (const bool Fallout1 : {true, false}) {
        const std::vector<TDatFile> Files = {
            {"a\\b.frm", Sample(3000), Fallout1 ? TDatPack::LzssBlocks : TDatPack::Zlib}, {"c.pal", Sample(50)}};
        const TBytes Whole = Fallout1 ? Dat1Bytes(Files) : Dat2Bytes(Files);
        // The lengths run from 0 to one byte short of the whole, so the intact archive is not
        // among them. An exception of another type is not caught here and fails the test.
        for (size_t Length = 0; Length < Whole.size(); ++Length) {
            const TBytes Cut(Whole.begin(), Whole.begin() + static_cast<ptrdiff_t>(Length));
            try {
                auto A = Archive(Cut);
                // One refusal is enough, whether it comes from opening or from reading an entry.
                for (const TDatEntry& E : A->Entries()) (void)A->Read(E);
                // A cut Fallout 1 archive may keep its whole directory; never its whole data.
                ADD_FAILURE() << "a cut at " << Length << " read cleanly";
            } catch (const EGameDataError&) {
            }
        }
    }
}

}  // namespace
}  // namespace quorvane::test
