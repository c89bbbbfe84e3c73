/*
 * Parses message files into numbered entries and checks that the result agrees with what the game
 * would load. A table of small inputs covers the grammar: each is loaded from bytes, then its
 * verdict, surviving entries and first problem are compared. Further tests look at line breaks,
 * gender markup and text encodings, where the options passed to the load decide the outcome. A
 * fatal problem ends the reading but keeps the entries before it; other problems are warnings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "dialog/uMsgFile.h"
#include "support/TempDir.h"
#include "support/Throws.h"

namespace quorvane {
namespace {

// One input and its expected outcome. Only the first problem is compared, so a case may raise
// more.
struct TGrammarCase {
    const char* Name;
    std::string Bytes;
    bool Loads;                    // the engine's verdict
    std::vector<int32_t> Numbers;  // the entries the game keeps
    std::string FirstProblem;      // "line:column: message" of the first problem; empty for none
};

// Joins place and message into one string, so a mismatch shows both at once. Lines and columns
// count from 1.
std::string Place(const TMsgProblem& P) {
    return std::to_string(P.Line) + ":" + std::to_string(P.Column) + ": " + P.Message;
}

// Ends the message of each fatal problem in the table; the warnings go without it.
const std::string Stops = ": the game stops loading the file here";

// The engine's reading of the message grammar, case by case.
const std::vector<TGrammarCase> GrammarCases = {
    {"PlainEntries", "{100}{}{Bye.}\r\n{101}{Gen_1}{Hello.}\r\n", true, {100, 101}, ""},
    {"CommentsAndBlanksBetweenEntries", "# note\n\n{1}{}{a} junk {2}\n{}\n{b}\n", true, {1, 2}, ""},
    {"Utf8ByteOrderMarkIsOutsideAnyField", "\xEF\xBB\xBF{1}{}{a}", true, {1}, ""},
    {"EmptyFile", "", true, {}, ""},
    {"StrayClosingBrace", "{1}{}{a}\n} {2}{}{b}\n", false, {1}, "2:1: '}' outside a field" + Stops},
    {"CommentWithClosingBrace", "{1}{}{a}\n# a } here\n", false, {1}, "2:5: '}' outside a field" + Stops},
    {"UnterminatedText",
     "{1}{}{a}\n{2}{}{never closed\n",
     false,
     {1},
     "2:6: this field is never closed with '}'" + Stops},
    {"EndsAfterTheNumber", "{1}{}{a}\n{2}", false, {1}, "2:1: the file ends before this entry's audio field" + Stops},
    {"EndsAfterTheAudio", "{2}{x}  ", false, {}, "1:1: the file ends before this entry's text field" + Stops},
    {"SpaceBeforeNumber",
     "{ 100}{}{a}",
     false,
     {},
     "1:1: number field \" 100\" is not a number (an optional + or - and digits only)" + Stops},
    {"SpaceAfterNumber",
     "{100 }{}{a}",
     false,
     {},
     "1:1: number field \"100 \" is not a number (an optional + or - and digits only)" + Stops},
    {"LetterInNumber",
     "{1}{}{a}{10a}{}{b}",
     false,
     {1},
     "1:9: number field \"10a\" is not a number (an optional + or - and digits only)" + Stops},
    {"EmptyNumber",
     "{}{}{a}",
     false,
     {},
     "1:1: number field \"\" is not a number (an optional + or - and digits only)" + Stops},
    {"LeadingZerosAndSign", "{007}{}{a}{+8}{}{b}{-9}{}{c}", true, {-9, 7, 8}, ""},
    {"SignAloneIsZero", "{+}{}{a}", true, {0}, "1:1: number field \"+\" is read as 0"},
    {"LaterDuplicateWins",
     "{5}{A}{first}\n{5}{B}{second}\n",
     true,
     {5},
     "2:1: number 5 again (first at line 1): the game keeps this later entry"},
    {"OpeningBraceKeptInField",
     "{100}{}{a{b}",
     true,
     {100},
     "1:10: '{' inside a field is kept as a character; if it was meant to open a field, every field after it is "
     "shifted"},
    {"FieldOf1023Bytes",
     "{1}{}{" + std::string(1023, 'x') + "}",
     true,
     {1},
     "1:6: text of 1023 bytes: the reply window shows only its first 899"},
    {"FieldOf1024Bytes",
     "{1}{}{" + std::string(1024, 'x') + "}",
     false,
     {},
     "1:6: field longer than 1023 bytes" + Stops},
    {"LineBreaksDoNotCountTowardsTheLimit",
     "{1}{}{" + std::string(500, 'x') + "\n\n" + std::string(523, ' ') + "}",
     true,
     {1},
     "1:6: text of 1023 bytes: the reply window shows only its first 899"},
    {"FieldsOnSeveralLines", "{1}\n{Gen}\n{text}", true, {1}, ""},
};

// Holds no state; it exists so that the table can be passed in as test parameters.
class MsgGrammarTest : public ::testing::TestWithParam<TGrammarCase> {};

// In the table, 1023 bytes is the longest field that loads, and line breaks are left out of the
// count: 500 letters, two breaks and 523 spaces still make 1023.
TEST_P(MsgGrammarTest, FollowsTheEngine) {
    const TGrammarCase& C = GetParam();
    TMsgFile Msg;
    Msg.LoadFromBytes(C.Bytes);
    EXPECT_EQ(Msg.LoadsInGame(), C.Loads);
    std::vector<int32_t> Numbers;
    for (const TMsgEntry& E : Msg.Entries()) Numbers.push_back(E.Number);
    // The entries come sorted by number, not in file order: 7, 8 and -9 in the file give -9, 7, 8.
    // When the load stops early, those read before the stop are still here.
    EXPECT_EQ(Numbers, C.Numbers);
    if (C.FirstProblem.empty())
        EXPECT_THAT(Msg.Problems(), ::testing::IsEmpty());
    else
        EXPECT_THAT(Msg.Problems(), ::testing::Not(::testing::IsEmpty()));
    // A failed EXPECT does not end the test, so the check is needed before front() is called on a
    // list that may be empty.
    if (!Msg.Problems().empty()) {
        EXPECT_EQ(Place(Msg.Problems().front()), C.FirstProblem);
        // The first problem is fatal exactly when the game refuses the file; a file that loads may
        // only have warnings.
        EXPECT_EQ(Msg.Problems().front().Fatal, !C.Loads);
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EdgeCases, MsgGrammarTest, ::testing::ValuesIn(GrammarCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MsgFileTest, KeepsTheFieldsAsTheGameDoes) {
    TMsgFile Msg;
    Msg.LoadFromBytes("{5}{A}{first}\r\n{3}{Gen_1.ACM}{Hello \r\nthere}\n{5}{B}{sec\nond}\n{4}{}{a\rb}");
    ASSERT_EQ(Msg.Entries().size(), 3u);
    // Entry 3 comes first because of the sorting, although it is second in the file. The two
    // entries numbered 5 count as one, so three are left of four.
    const TMsgEntry& Three = Msg.Entries()[0];
    EXPECT_EQ(Three.Audio, "Gen_1.ACM");
    EXPECT_EQ(Three.Text, "Hello there");  // CR LF is one line break, dropped
    EXPECT_EQ(Three.Line, 2);
    EXPECT_EQ(Msg.Entries()[1].RawText, "a\rb");  // a lone CR is data
    const TMsgEntry& Five = Msg.Entries()[2];
    EXPECT_EQ(Five.Audio, "B");
    EXPECT_EQ(Five.Text, "second");
    // The later duplicate brings its own line along. It is 4 and not 3, because the text of entry
    // 3 runs over two lines.
    EXPECT_EQ(Five.Line, 4);
    // The break inside "Hello \r\nthere" raises no problem, since a space before it keeps the
    // words apart; "sec\nond" has none and is reported.
    ASSERT_EQ(Msg.Problems().size(), 2u);
    EXPECT_EQ(Place(Msg.Problems()[0]), "4:1: number 5 again (first at line 1): the game keeps this later entry");
    EXPECT_EQ(Place(Msg.Problems()[1]),
              "4:11: the line break inside this field is dropped: the words on either side run together without a "
              "space");
}

TEST(MsgFileTest, GenderMarkupGivesTheRecordedSide) {
    const std::string Bytes = "{1}{G}{Are you a <good boy^nice girl>? <yes^no>}{2}{}{a < b ^ c}";
    // With the side unknown, the first alternative is taken and the entry is marked as ambiguous;
    // a known side gives the same or the other text without the mark.
    for (const auto& [Side, Text, Ambiguous] :
         std::vector<std::tuple<TGenderSide, std::string, bool>>{{gsUnknown, "Are you a good boy? yes", true},
                                                                 {gsMale, "Are you a good boy? yes", false},
                                                                 {gsFemale, "Are you a nice girl? no", false}}) {
        TMsgFile Msg;
        Msg.LoadFromBytes(Bytes, {.Gender = Side});
        ASSERT_EQ(Msg.Entries().size(), 2u);
        EXPECT_EQ(Msg.Entries()[0].Text, Text);
        EXPECT_EQ(Msg.Entries()[0].GenderAmbiguous, Ambiguous);
        EXPECT_EQ(Msg.Entries()[1].Text, "a < b ^ c");  // no closing '>': no markup
        // The first entry has two choices in its text but raises one problem, not two.
        EXPECT_EQ(Msg.Problems().size(), Ambiguous ? 1u : 0u);
    }
    // The inner '<' opens the markup, so the one before it stays as a plain character.
    EXPECT_EQ(ResolveGenderMarkup("<<a^b>", gsFemale), "<b");
}

TEST(MsgFileTest, TextEncodings) {
    // "Привет" in Windows-1251, "Zażółć" in Windows-1250, "Grüß" in Windows-1252.
    const std::string Ru = "{1}{}{\xCF\xF0\xE8\xE2\xE5\xF2}";
    TMsgFile Msg;
    // These bytes are not valid UTF-8, so the detection, which is left on, does not override the
    // code page.
    Msg.LoadFromBytes(Ru, {.CodePage = cpWindows1251});
    EXPECT_EQ(Msg.Entries()[0].Text, "Привет");
    EXPECT_TRUE(Msg.Problems().empty());
    // The same object is loaded again and again: each load has to replace the entries and problems
    // of the one before.
    Msg.LoadFromBytes("{1}{}{Za\xBF\xF3\xB3\xE6}", {.CodePage = cpWindows1250});
    EXPECT_EQ(Msg.Entries()[0].Text, "Zażółć");
    Msg.LoadFromBytes("{1}{}{Gr\xFC\xDF}", {.CodePage = cpWindows1252});
    EXPECT_EQ(Msg.Entries()[0].Text, "Grüß");

    // Valid UTF-8 is taken as such when the code page was only implied.
    Msg.LoadFromBytes("{1}{}{Привет}", {.CodePage = cpWindows1251});
    EXPECT_EQ(Msg.Entries()[0].Text, "Привет");
    // Tells which encoding was really used, not which one was asked for.
    EXPECT_EQ(Msg.CodePage(), cpUtf8);
    ASSERT_EQ(Msg.Problems().size(), 1u);
    EXPECT_EQ(Place(Msg.Problems()[0]),
              "1:1: the file is UTF-8: read as UTF-8, but the game shows its letters as mojibake (save it in "
              "Windows-1251)");
    // Chosen: read as chosen.
    Msg.LoadFromBytes("{1}{}{\xC3\xA9}", {.CodePage = cpWindows1252, .DetectUtf8 = false});
    EXPECT_EQ(Msg.Entries()[0].Text, "Ã©");

    // A byte the code page has no character for.
    Msg.LoadFromBytes("{1}{}{ab\x98}", {.CodePage = cpWindows1251});
    EXPECT_EQ(Msg.Entries()[0].Text, "ab\xEF\xBF\xBD");
    ASSERT_EQ(Msg.Problems().size(), 1u);
    // The column points at the byte itself: "{1}{}{ab" fills columns 1 to 8.
    EXPECT_EQ(Place(Msg.Problems()[0]),
              "1:9: Windows-1251 has no character for byte 0x98: read as U+FFFD (choose the file's code page with "
              "--encoding)");
}

TEST(MsgFileTest, ProblemsAreNamedAsCompilersNameThem) {
    EXPECT_EQ(FormatMsgProblem("dlg.msg", {.Line = 3, .Column = 7, .Fatal = true, .Message = "m"}), "dlg.msg:3:7: m");
}

TEST(MsgFileTest, LoadsFromAFile) {
    test::TTempDir Dir;
    const std::string Bytes = "{1}{a}{b}";
    const std::string File = Dir.Write("x.msg", test::TBytes(Bytes.begin(), Bytes.end()));
    TMsgFile Msg;
    Msg.LoadFromFile(File);
    EXPECT_EQ(Msg.Entries().size(), 1u);
    // A missing file is an exception, unlike faults in the content, which are collected as
    // problems.
    EXPECT_THROW(Msg.LoadFromFile(Dir.File("none.msg")), Exception);
}

}  // namespace
}  // namespace quorvane
