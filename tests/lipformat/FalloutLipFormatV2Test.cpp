/*
 * Pins the V2 LIP format down to exact bytes, limits and error texts, feeding TFalloutLipFileV2
 * from memory streams. Many tests take the fields of one real game file, change one or two, encode
 * them with LipV2Bytes and load the result, so an unexpected outcome points back to that change.
 * The arithmetic rests on one layout: a 44-byte header, one byte per phoneme, 8 bytes per marker,
 * and one marker more than phonemes. Loading refuses a wrong version, magic, count or length;
 * IsValid then judges the loaded content, and GameCheck lists in words what the game would not
 * accept.
 */
#include <gtest/gtest.h>

#include "LipTestSupport.h"
#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane {
namespace {

using test::RealGameLip;
using test::RealGameLipFields;
using test::TBytes;
using test::ThrowsExactly;
using test::TLipV2Fields;

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper: the
// calling test runs on with whatever the object then holds.
void Load(TFalloutLipFileV2& Lip, const TBytes& Bytes) {
    TMemoryStream Stream(Bytes);
    ASSERT_TRUE(Lip.LoadFromStream(Stream));
}

// EXPECT instead of ASSERT, because the bare return inside ASSERT does not compile in a function
// with a result. The bytes written so far come back even after a failure is reported.
TBytes Save(TFalloutLipFileV2& Lip) {
    TMemoryStream Stream;
    EXPECT_TRUE(Lip.SaveToStream(Stream));
    return Stream.Bytes();
}

TEST(LipV2File, NewObjectIsInGameOrder) {
    TFalloutLipFileV2 Lip;
    EXPECT_EQ(Lip.ByteOrder(), boBigEndian);
    EXPECT_EQ(Lip.FileName(), "");
    EXPECT_EQ(Lip.PhonemeCount(), 0);
    EXPECT_EQ(Lip.MarkerCount(), 0);
    EXPECT_EQ(Lip.Header().Version, 2u);
    EXPECT_EQ(Lip.Header().Magic, 0x5800u);
    // Version 2 and magic 0x5800 fill the first 8 bytes, high byte first. Zeros run up to offset
    // 40, and the four-byte VOC marker ends the header at 44. With empty tables nothing follows
    // it.
    TBytes Expected{0, 0, 0, 2, 0, 0, 0x58, 0};
    Expected.resize(40, 0);
    Expected.insert(Expected.end(), {'V', 'O', 'C', 0});
    const TBytes Saved = Save(Lip);
    EXPECT_EQ(Saved, Expected);

    // Both counts are 0, which no loader accepts.
    TFalloutLipFileV2 Back;
    // A fresh object can be saved but not read back: a file with 0 phonemes still needs 1 marker.
    TMemoryStream Stream(Saved);
    EXPECT_THAT([&] { Back.LoadFromStream(Stream); }, ThrowsExactly<ELipReadError>("Invalid marker count"));
}

TEST(LipV2File, RealGameFileReadsAndSavesBackByteForByte) {
    const TBytes Bytes = RealGameLip();
    // 44 header bytes + 5 phonemes + 6 markers of 8 bytes = 97. This is an ASSERT because the next
    // line takes an iterator range over the first 8 bytes.
    ASSERT_EQ(Bytes.size(), 97u);
    ASSERT_EQ(TBytes(Bytes.begin(), Bytes.begin() + 8), (TBytes{0, 0, 0, 2, 0, 0, 0x58, 0}));
    TFalloutLipFileV2 Lip;
    Load(Lip, Bytes);
    EXPECT_EQ(Lip.ByteOrder(), boBigEndian);
    EXPECT_EQ(Lip.PhonemeCount(), 5);
    EXPECT_EQ(Lip.MarkerCount(), 6);
    EXPECT_EQ(Lip.Header().ACMFileLength, 24366u);
    EXPECT_EQ(CharArrayToString(Lip.Header().ACMFileName), "MCS6A");
    EXPECT_EQ(Lip.GetPhoneme(1).Code, 0x16);
    EXPECT_EQ(Lip.GetMarker(5).MarkerType, 1u);
    EXPECT_EQ(Lip.GetMarker(5).SampleOffset, 24366u);
    // Marker positions count 44100 to the second, so 24366 is about 0.5525 s. Exact equality holds
    // only while GetDuration rounds just as this single division does.
    EXPECT_EQ(Lip.GetDuration(), 24366 / 44100.0);
    EXPECT_TRUE(Lip.IsValid());
    EXPECT_TRUE(Lip.GameCheck().empty());
    EXPECT_EQ(Save(Lip), Bytes);
}

TEST(LipV2File, EveryFieldRoundTripsInBothByteOrders) {
    for (const bool Big : {true, false}) {
        SCOPED_TRACE(Big ? "big-endian" : "little-endian");
        TLipV2Fields F;
        F.BigEndian = Big;
        // Values made of different bytes, such as 0x01020304, reveal a missed swap or two mixed-up
        // fields. Phoneme code 200 and marker type 7 are outside what IsValid accepts, yet must
        // load and save unchanged, since loading does not judge them.
        F.Unknown1 = 0x01020304;
        F.Unknown2 = 0xA0B0C0D0;
        F.AcmLength = 0x00ABCDEF;
        F.Unknown3 = 0xFFFFFFFE;
        F.Name = "ABCDEFGH";
        F.Voc = "XYZ!";
        F.Phonemes = {3, 41, 200};
        F.Markers = {{1, 0}, {0, 0x11223344}, {7, 5}, {1, 0xFFFFFFFF}};
        TBytes Bytes = LipV2Bytes(F);
        Bytes.push_back(0xEE);  // ignored behind the markers
        TFalloutLipFileV2 Lip;
        Load(Lip, Bytes);
        EXPECT_EQ(Lip.ByteOrder(), Big ? boBigEndian : boLittleEndian);
        EXPECT_EQ(Lip.Header().Unknown2, 0xA0B0C0D0u);
        EXPECT_EQ(Lip.Header().Unknown3, 0xFFFFFFFEu);
        EXPECT_EQ(Lip.GetMarker(1).SampleOffset, 0x11223344u);
        EXPECT_EQ(Lip.GetMarker(3).SampleOffset, 0xFFFFFFFFu);
        // Compared with newly encoded fields instead of Bytes, because the extra 0xEE is not kept:
        // the saved file ends with its last marker.
        EXPECT_EQ(Save(Lip), LipV2Bytes(F));
    }
}

TEST(LipV2File, ChangingTheByteOrderRewritesEveryInteger) {
    TFalloutLipFileV2 Lip;
    Load(Lip, RealGameLip());
    // The new order takes effect on saving and leaves the values alone. Version 2, read from 00 00
    // 00 02, is written as 02 00 00 00, while the one-byte phonemes stay as they are.
    Lip.SetByteOrder(boLittleEndian);
    TLipV2Fields Little = RealGameLipFields();
    Little.BigEndian = false;
    EXPECT_EQ(Save(Lip), LipV2Bytes(Little));
}

TEST(LipV2File, LargestPhonemeCountLoads) {
    TLipV2Fields F;
    // Exactly at the limit. The file takes 44 + 10000 + 10001 × 8 = 90052 bytes; one phoneme more
    // is refused in the next test.
    F.Phonemes.assign(10000, 1);
    F.Markers.assign(10001, {1, 0});
    TFalloutLipFileV2 Lip;
    Load(Lip, LipV2Bytes(F));
    EXPECT_EQ(Lip.PhonemeCount(), 10000);
    EXPECT_EQ(Lip.MarkerCount(), 10001);
}

TEST(LipV2File, LoadFailuresSayWhatIsWrong) {
    const TBytes Real = RealGameLip();
    // Each call changes its own copy of the real file's fields, so no case affects another.
    auto With = [](auto Change) {
        TLipV2Fields F = RealGameLipFields();
        Change(F);
        return LipV2Bytes(F);
    };
    // The real file's counts, and how many phonemes its bytes could hold.
    const TLipV2Fields RealFields = RealGameLipFields();
    // Gives "5 phonemes and 6 markers, 97 bytes". The size the header calls for equals the real
    // file's size because nothing follows its last marker.
    const std::string Counts = std::to_string(RealFields.Phonemes.size()) + " phonemes and " +
                               std::to_string(RealFields.Markers.size()) + " markers, " + std::to_string(Real.size()) +
                               " bytes";
    const std::string Size = std::to_string(Real.size());
    // A phoneme costs 9 bytes, its own and one marker's, and the extra marker costs 8 beside the
    // 44-byte header: (97 - 44 - 8) / 9 = 5.
    const std::string Fits = std::to_string((Real.size() - 44 - 8) / 9);
    // This file really holds its 10001 phonemes and 10002 markers, so the message must name the
    // fixed limit alone and say nothing about the size.
    TLipV2Fields Many = RealFields;
    Many.Phonemes.assign(10001, 8);
    Many.Markers.assign(10002, {1, 0});
    const TBytes Full10001 = LipV2Bytes(Many);
    // Filled up to 44 bytes so that it gets past the header length check and fails on the version.
    // 'L', 'I', 'P', 0 read little-endian is 0x0050494C, which is 5261644.
    const TBytes V1File{'L', 'I', 'P', 0, 1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0,   0,   0,   0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct TCase {
        const char* Name;
        TBytes Bytes;
        std::string Message;
    };
    // The cases run from header length through version, magic and counts to the two tables. The
    // version settles the byte order: when it is not 2 as big-endian, the file is read as
    // little-endian, so the bytes 0 0 0 3 are reported as 0x03000000 = 50331648. The count
    // 0xFFFFFFFF is paired with 0 markers because adding 1 to it wraps to 0 in 32 bits, where a
    // comparison with the marker count alone could find them in agreement.
    const TCase Cases[] = {
        {"no bytes", {}, "Cannot read LIP file header: the LIP data ends after 0 bytes; the header takes 44"},
        {"43 bytes", TBytes(Real.begin(), Real.begin() + 43),
         "Cannot read LIP file header: the LIP data ends after 43 bytes; the header takes 44"},
        {"a LIP V1 file", V1File, "Unsupported LIP version: 5261644"},
        {"version 1", With([](TLipV2Fields& F) { F.BigEndian = false, F.Version = 1; }), "Unsupported LIP version: 1"},
        {"big-endian version 3 reads little-endian", With([](TLipV2Fields& F) { F.Version = 3; }),
         "Unsupported LIP version: 50331648"},
        {"little-endian magic", With([](TLipV2Fields& F) { F.BigEndian = false, F.Magic = 0x1234; }),
         "Invalid LIP magic: $00001234"},
        {"big-endian magic", With([](TLipV2Fields& F) { F.Magic = 0x1234; }), "Invalid LIP magic: $00001234"},
        {"magic in the other order", With([](TLipV2Fields& F) { F.Magic = 0x00580000; }),
         "Invalid LIP magic: $00580000"},
        {"10001 phonemes in a file that holds them", Full10001,
         "Invalid phoneme count: 10001 in the LIP data; a LIP file has at most 10000"},
        {"10001 phonemes in a short file", With([](TLipV2Fields& F) { F.NumPhonemes = 10001, F.NumMarkers = 10002; }),
         "Invalid phoneme count: 10001 in the LIP data, more than its " + Size + " bytes hold (" + Fits +
             " at most; a LIP file has at most 10000)"},
        {"phoneme count shown unsigned", With([](TLipV2Fields& F) { F.NumPhonemes = 0xFFFFFFFF, F.NumMarkers = 0; }),
         "Invalid phoneme count: 4294967295 in the LIP data, more than its " + Size + " bytes hold (" + Fits +
             " at most; a LIP file has at most 10000)"},
        {"markers not phonemes + 1", With([](TLipV2Fields& F) { F.NumMarkers = 5; }), "Invalid marker count"},
        {"short phoneme table", TBytes(Real.begin(), Real.begin() + 48),
         "Cannot read phoneme data: the LIP data ends after 48 bytes; its header calls for " + Counts},
        {"short marker table", TBytes(Real.begin(), Real.end() - 1),
         "Cannot read marker data: the LIP data ends after " + std::to_string(Real.size() - 1) +
             " bytes; its header calls for " + Counts},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new object for each case, because a failed load can leave new data beside old, as
        // FailedLoadLeavesTablesThatDisagree shows.
        TFalloutLipFileV2 Lip;
        TMemoryStream Stream(C.Bytes);
        EXPECT_THAT([&] { Lip.LoadFromStream(Stream); }, ThrowsExactly<ELipReadError>(C.Message));
    }
}

TEST(LipV2File, SaveFailuresSayWhichPartWasCut) {
    struct TCase {
        int64_t Limit;
        std::string Message;
    };
    // The real file takes 97 bytes. A limit of 43 stops one byte short of the header, 48 lets four
    // of the five phonemes through, and 96 lacks only the last byte of the last marker.
    const TCase Cases[] = {
        {0, "Cannot write LIP file header"},
        {43, "Cannot write LIP file header"},
        {44 + 4, "Cannot write phoneme data"},
        {96, "Cannot write marker data"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Limit);
        TFalloutLipFileV2 Lip;
        Load(Lip, RealGameLip());
        test::TLimitedStream Stream(C.Limit);
        EXPECT_THAT([&] { Lip.SaveToStream(Stream); }, ThrowsExactly<ELipWriteError>(C.Message));
    }
}

TEST(LipV2File, EntriesOutsideTheTablesAreFormatErrors) {
    TFalloutLipFileV2 Lip;
    Load(Lip, RealGameLip());
    // The indexes tried are the one before the first entry and the first one past the end: 5
    // phonemes have indexes 0 to 4, 6 markers 0 to 5.
    for (const int32_t Index : {-1, 5}) {
        EXPECT_THAT([&] { (void)Lip.GetPhoneme(Index); },
                    ThrowsExactly<ELipFormatError>("Phoneme index out of bounds: " + std::to_string(Index)));
    }
    for (const int32_t Index : {-1, 6}) {
        EXPECT_THAT([&] { (void)Lip.GetMarker(Index); },
                    ThrowsExactly<ELipFormatError>("Marker index out of bounds: " + std::to_string(Index)));
    }
    // The last phoneme and the first marker must still be readable, so the bounds are not too
    // narrow either.
    EXPECT_EQ(Lip.GetPhoneme(4).Code, 0);
    EXPECT_EQ(Lip.GetMarker(0).SampleOffset, 0u);
}

TEST(LipV2File, ValidationJudgesHeaderCodesAndMarkers) {
    struct TCase {
        const char* Name;
        void (*Change)(TLipV2Fields&);
        bool Valid;
    };
    // Type 0 is accepted for later markers but not for the first, which must have type 1 and
    // position 0. The VOC marker has to end in a zero byte, so "VOC" with a space fails. Falling
    // positions pass here; GameCheck is the one to report them.
    const TCase Cases[] = {
        {"real file", [](TLipV2Fields&) {}, true},
        {"only the start marker",
         [](TLipV2Fields& F) {
             // Both tables change together, since the loader refuses a file whose marker count is
             // not its phoneme count plus 1.
             F.Phonemes.clear(), F.Markers = {{1, 0}};
         },
         true},
        {"code 42", [](TLipV2Fields& F) { F.Phonemes[2] = 42; }, false},
        {"marker type 2", [](TLipV2Fields& F) { F.Markers[3].Type = 2; }, false},
        {"marker type 0 after the start", [](TLipV2Fields& F) { F.Markers[3].Type = 0; }, true},
        {"start marker of type 0", [](TLipV2Fields& F) { F.Markers[0].Type = 0; }, false},
        {"start marker not at 0", [](TLipV2Fields& F) { F.Markers[0].Offset = 1; }, false},
        {"wrong VOC marker", [](TLipV2Fields& F) { F.Voc = std::string("VOC ", 4); }, false},
        {"falling offsets are allowed", [](TLipV2Fields& F) { F.Markers[2].Offset = 1; }, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TLipV2Fields F = RealGameLipFields();
        C.Change(F);
        TFalloutLipFileV2 Lip;
        Load(Lip, LipV2Bytes(F));
        EXPECT_EQ(Lip.IsValid(), C.Valid);
    }
}

TEST(LipV2File, GameCheckNamesEveryProblem) {
    struct TCase {
        const char* Name;
        void (*Change)(TLipV2Fields&);
        // The complete list in the order GameCheck gives it; empty when the file suits the game.
        std::vector<std::string> Problems;
    };
    // Since whole lists are compared, a change that would break a second rule is balanced in the
    // same case: with the last marker gone, AcmLength becomes 23444 to match the new last one. Bad
    // codes and types are counted in one message that names the first, so 42 and 255 give 2. For
    // falling positions only the first drop is named, 100 after 2722, and not the 50 after it.
    const TCase Cases[] = {
        {"little-endian",
         [](TLipV2Fields& F) { F.BigEndian = false; },
         {"The file is little-endian; the game reads only big-endian LIP files."}},
        {"no phonemes",
         [](TLipV2Fields& F) {
             // A single marker also falls below the minimum of 6, hence two problems. AcmLength is
             // 0 to match that marker's position, or a length problem would join them.
             F.Phonemes.clear(), F.Markers = {{1, 0}}, F.AcmLength = 0;
         },
         {"The file has no phonemes; the game needs at least one.",
          "The file has too few markers (1); the game needs at least 6."}},
        {"five markers",
         [](TLipV2Fields& F) { F.Phonemes.pop_back(), F.Markers.pop_back(), F.AcmLength = 23444; },
         {"The file has too few markers (5); the game needs at least 6."}},
        {"codes above 41",
         [](TLipV2Fields& F) { F.Phonemes[2] = 42, F.Phonemes[4] = 255; },
         {"Phoneme codes above 41: 2 (the first is phoneme 2, code 42); the game knows codes 0 to 41."}},
        {"marker types",
         [](TLipV2Fields& F) { F.Markers[3].Type = 2, F.Markers[4].Type = 0; },
         {"Markers of a type other than 0 or 1: 1 (the first is marker 3, type 2)."}},
        {"start marker",
         [](TLipV2Fields& F) { F.Markers[0].Offset = 5; },
         {"Marker 0 is at position 5; the game needs it at 0."}},
        {"falling positions",
         [](TLipV2Fields& F) { F.Markers[3].Offset = 100, F.Markers[4].Offset = 50; },
         {"Marker 3 (position 100) lies before marker 2 (position 2722); positions must never decrease."}},
        {"length",
         [](TLipV2Fields& F) { F.AcmLength = 24367; },
         {"The ACM file length 24367 differs from the last marker's position 24366; they must be equal."}},
        {"no name",
         [](TLipV2Fields& F) { F.Name = std::string("  \0\0\0\0\0\0", 8); },
         {"The ACM file name is empty; the game would play no voice."}},
        {"loop flag",
         [](TLipV2Fields& F) { F.Unknown1 = 3; },
         {"Bit 0 of Unknown1 is set; the game would loop the speech."}},
        {"other flags pass", [](TLipV2Fields& F) { F.Unknown1 = 2; }, {}},
        {"an eight-letter name passes", [](TLipV2Fields& F) { F.Name = "ABCDEFGH"; }, {}},
    };
    // A name of two spaces and zero bytes counts as empty. Unknown1 = 3 is reported for bit 0
    // alone: the value 2, with only bit 1 set, passes.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TLipV2Fields F = RealGameLipFields();
        C.Change(F);
        TFalloutLipFileV2 Lip;
        Load(Lip, LipV2Bytes(F));
        EXPECT_EQ(Lip.GameCheck(), C.Problems);
    }
}

TEST(LipV2File, FailedLoadLeavesTablesThatDisagree) {
    TLipV2Fields Short;
    Short.AcmLength = 0;
    Short.Phonemes = {8, 8};
    Short.Markers = {{1, 0}, {1, 10}, {1, 20}};
    TBytes Cut = LipV2Bytes(Short);
    // The 44-byte header and one phoneme. The complete file would take 44 + 2 + 3 × 8 = 70 bytes,
    // the size named in the message.
    Cut.resize(45);  // one phoneme of two

    TFalloutLipFileV2 Lip;
    // Gives the object 6 markers beforehand. The failing load stops in the phoneme table and never
    // gets to replace them.
    Load(Lip, RealGameLip());
    TMemoryStream Stream(Cut);
    EXPECT_THAT([&] { Lip.LoadFromStream(Stream); },
                ThrowsExactly<ELipReadError>("Cannot read phoneme data: the LIP data ends after 45 bytes; its header "
                                             "calls for 2 phonemes and 3 markers, 70 bytes"));
    // Already the new header's count, although only one of the two phonemes was there. Code that
    // catches the error must not treat the tables as belonging to one file.
    EXPECT_EQ(Lip.PhonemeCount(), 2);
    EXPECT_EQ(Lip.MarkerCount(), 6);  // still the earlier file's
    EXPECT_EQ(Lip.GameCheck().at(0), "Phonemes: 2, markers: 6; the game needs one marker more than phonemes.");
    // The first marker without a phoneme stops the conversion instead of reading past the table.
    EXPECT_THAT([&] { (void)Lip.ToLipFrames(); }, ThrowsExactly<ERangeError>("Range check error"));
}

// Loading and saving by file name: LipFilesTest.cpp.

}  // namespace
}  // namespace quorvane
