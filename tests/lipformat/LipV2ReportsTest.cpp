/*
 * Checks the three text reports of TFalloutLipFileV2 (debug listing, JSON and hex dump) and the
 * decoding of its fixed-width name bytes. Most tests describe a file in TLipV2Fields, turn it into
 * an object through Loaded and compare whole reports or single lines picked by index after
 * SplitLines. The debug listing and the JSON show the loaded values, while the hex dump shows the
 * bytes that saving would give, in the file's own byte order. Line ends are CR LF throughout, so
 * the expected texts spell them out.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "LipTestSupport.h"
#include "base/StringUtils.h"
#include "lipformat/uFalloutLipFormatV2.h"
#include "support/Throws.h"

namespace quorvane {
namespace {

using test::RealGameLip;
using test::RealGameLipFields;
using test::TBytes;
using test::TLipV2Fields;

// A stream that ends too early makes LoadFromStream throw, as the cut file further down shows, and
// that ends the calling test.
TFalloutLipFileV2 Loaded(const TLipV2Fields& F) {
    TFalloutLipFileV2 Lip;
    TMemoryStream Stream(LipV2Bytes(F));
    Lip.LoadFromStream(Stream);
    return Lip;
}

TEST(LipV2Reports, RealGameFile) {
    TFalloutLipFileV2 Lip = Loaded(RealGameLipFields());
    // A stream carries no file name, so the File line stays empty unless a name is set.
    Lip.SetFileName("mcs43alt.lip");
    // The padding is part of the expected text: each cell is filled up with blanks to its column's
    // width, the last one too. The Code and Hex columns both print the code in hexadecimal.
    EXPECT_EQ(Lip.ExportDebugInfo(),
              "=== Fallout LIP File V2 Debug Information ===\r\n"
              "\r\n"
              "File: mcs43alt.lip\r\n"
              "Version: 2\r\n"
              "Magic: $00005800\r\n"
              "Phoneme Count: 5\r\n"
              "Marker Count: 6\r\n"
              "ACM File Length: 24366 bytes\r\n"
              "ACM File Name: MCS6A\r\n"
              "\r\n"
              "--- Phonemes ---\r\n"
              "Index  Code       Hex       \r\n"
              "0      $00        $00       \r\n"
              "1      $16        $16       \r\n"
              "2      $0A        $0A       \r\n"
              "3      $14        $14       \r\n"
              "4      $00        $00       \r\n"
              "\r\n"
              "--- Markers ---\r\n"
              "Index  Type         Sample Offset  \r\n"
              "0      1            0              \r\n"
              "1      1            211            \r\n"
              "2      1            2722           \r\n"
              "3      1            12583          \r\n"
              "4      1            23444          \r\n"
              "5      1            24366          \r\n");
    // A separating comma stands on a line of its own, because each entry already ends its line. N
    // entries therefore take N + (N - 1) lines, which the line counts in a later test rely on.
    EXPECT_EQ(Lip.ExportToJSON(),
              "{\r\n"
              "  \"version\": 2,\r\n"
              "  \"phonemeCount\": 5,\r\n"
              "  \"markerCount\": 6,\r\n"
              "  \"acmFileLength\": 24366,\r\n"
              "  \"acmFileName\": \"MCS6A\",\r\n"
              "  \"phonemes\": [\r\n"
              "    0\r\n,\r\n    22\r\n,\r\n    10\r\n,\r\n    20\r\n,\r\n    0\r\n"
              "  ],\r\n"
              "  \"markers\": [\r\n"
              "    {\"type\": 1, \"offset\": 0}\r\n,\r\n"
              "    {\"type\": 1, \"offset\": 211}\r\n,\r\n"
              "    {\"type\": 1, \"offset\": 2722}\r\n,\r\n"
              "    {\"type\": 1, \"offset\": 12583}\r\n,\r\n"
              "    {\"type\": 1, \"offset\": 23444}\r\n,\r\n"
              "    {\"type\": 1, \"offset\": 24366}\r\n"
              "  ]\r\n"
              "}\r\n");
    // The size is a 44-byte header, 5 phoneme bytes and 6 markers of 8 bytes: 44 + 5 + 48 = 97.
    // The phonemes start at 002C and the markers follow at 0031 with no padding, so marker fields
    // straddle the rows. The length at 0010, 00 00 5F 2E, is 24366.
    EXPECT_EQ(Lip.ExportHexDump(),
              "--- LIP V2 Hex Dump ---\r\n"
              "Total Size: 97 bytes\r\n"
              "\r\n"
              "0000: 00 00 00 02 00 00 58 00 00 00 00 00 00 00 00 00 \r\n"
              "\r\n"
              "0010: 00 00 5F 2E 00 00 00 05 00 00 00 00 00 00 00 06 \r\n"
              "\r\n"
              "0020: 4D 43 53 36 41 00 00 00 56 4F 43 00 00 16 0A 14 \r\n"
              "\r\n"
              "0030: 00 00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 \r\n"
              "\r\n"
              "0040: D3 00 00 00 01 00 00 0A A2 00 00 00 01 00 00 31 \r\n"
              "\r\n"
              "0050: 27 00 00 00 01 00 00 5B 94 00 00 00 01 00 00 5F \r\n"
              "\r\n"
              "0060: 2E \r\n");
}

// The same layout with the low byte first: the version reads 02 00 00 00 where a big-endian file
// has 00 00 00 02. One marker and no phonemes make 44 + 8 = 52 bytes. The debug listing leaves out
// the section of an empty table, while the JSON keeps its empty array.
TEST(LipV2Reports, LittleEndianFileWithOnlyTheStartMarker) {
    TLipV2Fields F;
    F.BigEndian = false;
    F.Markers = {{1, 0}};
    TFalloutLipFileV2 Lip = Loaded(F);
    EXPECT_EQ(Lip.ExportHexDump(),
              "--- LIP V2 Hex Dump ---\r\n"
              "Total Size: 52 bytes\r\n"
              "\r\n"
              "0000: 02 00 00 00 00 58 00 00 00 00 00 00 00 00 00 00 \r\n"
              "\r\n"
              "0010: 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 \r\n"
              "\r\n"
              "0020: 00 00 00 00 00 00 00 00 56 4F 43 00 01 00 00 00 \r\n"
              "\r\n"
              "0030: 00 00 00 00 \r\n");
    EXPECT_EQ(Lip.ExportDebugInfo(),
              "=== Fallout LIP File V2 Debug Information ===\r\n"
              "\r\n"
              "File: \r\n"
              "Version: 2\r\n"
              "Magic: $00005800\r\n"
              "Phoneme Count: 0\r\n"
              "Marker Count: 1\r\n"
              "ACM File Length: 0 bytes\r\n"
              "ACM File Name: \r\n"
              "\r\n"
              "--- Markers ---\r\n"
              "Index  Type         Sample Offset  \r\n"
              "0      1            0              \r\n");
    EXPECT_EQ(Lip.ExportToJSON(),
              "{\r\n"
              "  \"version\": 2,\r\n"
              "  \"phonemeCount\": 0,\r\n"
              "  \"markerCount\": 1,\r\n"
              "  \"acmFileLength\": 0,\r\n"
              "  \"acmFileName\": \"\",\r\n"
              "  \"phonemes\": [\r\n"
              "  ],\r\n"
              "  \"markers\": [\r\n"
              "    {\"type\": 1, \"offset\": 0}\r\n"
              "  ]\r\n"
              "}\r\n");
}

TEST(LipV2Reports, NewObjectHasNoSections) {
    TFalloutLipFileV2 Lip;
    const std::vector<std::string> Lines = SplitLines(Lip.ExportDebugInfo());
    // Nine lines up to the file name and the blank line after them; both table sections are
    // absent.
    ASSERT_EQ(Lines.size(), 10u);
    EXPECT_EQ(Lines[8], "ACM File Name: ");
    EXPECT_EQ(Lines[9], "");
    // The first 47 characters are the two opening lines with their line ends, 25 + 22. An empty
    // object is its header alone, 44 bytes.
    EXPECT_EQ(Lip.ExportHexDump().substr(0, 47), "--- LIP V2 Hex Dump ---\r\nTotal Size: 44 bytes\r\n");
}

// The debug listing shows the first 100 entries of a table and then counts the rest: 249 - 100 =
// 149 phonemes and 250 - 100 = 150 markers.
TEST(LipV2Reports, ListingStopsAtAHundredEntriesJsonListsAll) {
    TLipV2Fields F;
    F.AcmLength = 0xFFFFFFFF;
    F.Phonemes.assign(249, 17);
    for (uint32_t I = 0; I < 250; ++I) F.Markers.push_back({1, I * 10});
    const TFalloutLipFileV2 Lip = Loaded(F);

    const std::vector<std::string> Listing = SplitLines(Lip.ExportDebugInfo());
    // After the 10 opening lines come 104 for the phonemes (title, column heads, 100 rows, the
    // count of the rest, a blank) and 103 for the markers, which have no blank after them. The
    // phoneme rows thus fill indexes 12 to 111, and the last marker row is 215.
    ASSERT_EQ(Listing.size(), 10u + 104u + 103u);
    EXPECT_EQ(Listing[7], "ACM File Length: 4294967295 bytes");
    EXPECT_EQ(Listing[12], "0      $11        $11       ");
    EXPECT_EQ(Listing[111], "99     $11        $11       ");
    EXPECT_EQ(Listing[112], "... and 149 more phonemes");
    EXPECT_EQ(Listing[113], "");
    EXPECT_EQ(Listing[215], "99     1            990            ");
    EXPECT_EQ(Listing.back(), "... and 150 more markers");

    const std::vector<std::string> Json = SplitLines(Lip.ExportToJSON());
    // In order: 7 lines up to the opening of the phoneme array, 249 codes, 248 commas, 2 lines
    // between the arrays, 250 markers, 249 commas and 2 closing lines. The last marker is
    // therefore third from the end, with offset 249 * 10.
    ASSERT_EQ(Json.size(), 7u + 249u + 248u + 2u + 250u + 249u + 2u);
    EXPECT_EQ(std::count(Json.begin(), Json.end(), ","), 248 + 249);
    EXPECT_EQ(Json[4], "  \"acmFileLength\": 4294967295,");
    EXPECT_EQ(std::count(Json.begin(), Json.end(), "    17"), 249);
    EXPECT_EQ(Json[Json.size() - 3], "    {\"type\": 1, \"offset\": 2490}");
}

TEST(LipV2Reports, NameIsDecodedTrimmedAndEscaped) {
    TLipV2Fields F = RealGameLipFields();
    // The literal is split after \x01 because C is a hexadecimal digit and would be read as part
    // of the escape. The eight bytes end in a line feed and a blank, which both reports trim.
    // Inside the name the JSON escapes the quote, the backslash and the control byte; the debug
    // listing changes the control byte only.
    F.Name = std::string(
        "A\"B\\\x01"
        "C\n ",
        8);
    const TFalloutLipFileV2 Lip = Loaded(F);
    EXPECT_EQ(SplitLines(Lip.ExportToJSON()).at(5), "  \"acmFileName\": \"A\\\"B\\\\\\u0001C\",");
    EXPECT_NE(Lip.ExportDebugInfo().find("\r\nACM File Name: A\"B\\\\x01C\r\n"), std::string::npos);
}

// The unsigned 32-bit fields read back as written, however large; the debug
// report shows no control character raw (a name with ESC would recolour the terminal).
TEST(LipV2Reports, LargeUnsignedFieldsAndControlCharactersInBothReports) {
    TLipV2Fields F;
    // The literal has seven characters; the length 8 takes in its closing zero to fill the name
    // field.
    F.Name = std::string("\x1B[31mA\x7F", 8);
    F.Phonemes = {8};
    // Type and offset both have the top bit set, so a signed conversion anywhere on the way would
    // print them as negative numbers.
    F.Markers = {{1, 0}, {0x80000000u, 0xFFFFFFF0u}};
    F.AcmLength = 0x80000001u;
    TFalloutLipFileV2 Lip = Loaded(F);
    Lip.SetFileName("bell\a.lip");
    const std::vector<std::string> Debug = SplitLines(Lip.ExportDebugInfo());
    EXPECT_EQ(Debug.at(2), "File: bell\\x07.lip");
    EXPECT_EQ(Debug.at(7), "ACM File Length: 2147483649 bytes");
    EXPECT_EQ(Debug.at(8), "ACM File Name: \\x1B[31mA\\x7F");
    EXPECT_EQ(Debug.back(), "1      2147483648   4294967280     ");
    // SplitLines has already removed the line ends, so no byte below 0x20 may remain. The cast
    // keeps bytes above 0x7F from counting as negative.
    for (const std::string& Line : Debug)
        EXPECT_TRUE(std::none_of(Line.begin(), Line.end(), [](char C) { return static_cast<unsigned char>(C) < 0x20; }))
            << Line;
    const std::vector<std::string> Json = SplitLines(Lip.ExportToJSON());
    EXPECT_EQ(Json.at(4), "  \"acmFileLength\": 2147483649,");
    // JSON demands escapes only below 0x20, so 0x7F stays raw here while the debug listing writes
    // it as \x7F.
    EXPECT_EQ(Json.at(5), "  \"acmFileName\": \"\\u001b[31mA\x7F\",");
    EXPECT_EQ(Json.at(Json.size() - 3), "    {\"type\": 2147483648, \"offset\": 4294967280}");
}

TEST(LipV2Reports, HexDumpCountsTheTablesAsSavingDoes) {
    // After a failed load the header counts are the cut file's; the dump writes the tables' lengths.
    TLipV2Fields Cut;
    Cut.AcmLength = 0;
    Cut.Phonemes = {8, 8};
    Cut.Markers = {{1, 0}, {1, 10}, {1, 20}};
    TBytes Bytes = LipV2Bytes(Cut);
    // The whole file would be 44 + 2 + 3 * 8 = 70 bytes. Cut at 45 it keeps the header and one
    // phoneme byte, so loading fails after the new header has been taken over.
    Bytes.resize(45);
    TFalloutLipFileV2 Lip = Loaded(RealGameLipFields());
    TMemoryStream Stream(Bytes);
    EXPECT_THAT([&] { Lip.LoadFromStream(Stream); },
                test::ThrowsExactly<ELipReadError>("Cannot read phoneme data: the LIP data ends after 45 bytes; its "
                                                   "header calls for 2 phonemes and 3 markers, 70 bytes"));
    // The order matters: this must be read before the dump, because ExportHexDump sets the
    // header's count to the table's length, and the same field is 6 afterwards.
    EXPECT_EQ(Lip.Header().NumMarkers, 3u);
    const std::string Dump = Lip.ExportHexDump();
    // The phoneme table already has the new length 2, while the marker table still holds the 6
    // markers of the earlier file: 44 + 2 + 48 = 94.
    EXPECT_EQ(SplitLines(Dump).at(1), "Total Size: 94 bytes");
    EXPECT_EQ(Lip.Header().NumMarkers, 6u);
    EXPECT_EQ(SplitLines(Dump).at(5), "0010: 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 06 ");
}

// The text ends at the first zero byte or, failing that, at the end of the field. Blanks and
// control characters are then trimmed from the end only, so a leading blank and an inner tab stay.
// Bytes above 0x7F are turned into UTF-8.
TEST(CharArrayToString, TakesTheNameUpToItsFirstZeroByte) {
    struct TCase {
        std::string Bytes;
        std::string Text;
    };
    const TCase Cases[] = {
        {"ABCDEFGH", "ABCDEFGH"},
        {std::string("AB  \0\0\0\0", 8), "AB"},
        {std::string("A\0BCDEFG", 8), "A"},
        {std::string("\0ABCDEFG", 8), ""},
        {std::string("AB\x01\x1f    ", 8), "AB"},
        {std::string(" A \tB\0\0\0", 8), " A \tB"},
        {std::string("LIP\0", 4), "LIP"},
#ifndef _WIN32
        {std::string("\xE9t\xE9\0\0\0\0\0", 8), "\xC3\xA9t\xC3\xA9"},  // Windows-1252: été
        // Euro sign, Y with diaeresis, and a no-break space, which is not trimmed.
        {std::string("\x80\x9F\xA0\0\0\0\0\0", 8), "\xE2\x82\xAC\xC5\xB8\xC2\xA0"},
#endif
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        // The span takes its length from the string's size, so bytes after a zero are passed in
        // too and the function itself has to stop there.
        EXPECT_EQ(CharArrayToString(std::span<const char>(C.Bytes.data(), C.Bytes.size())), C.Text);
    }
}

}  // namespace
}  // namespace quorvane
