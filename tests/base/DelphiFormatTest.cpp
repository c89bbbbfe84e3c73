/*
 * Checks how numbers and strings turn into text and back under explicit format settings. A
 * parameter table holds finished Format results beside the expected text, and separate tests cover
 * refused arguments and the shared default settings. The parsing tests look at the success flag
 * and at the value left in the output variable. The last test repeats reads and writes while a
 * comma C locale object is alive, to show that the settings passed in decide the separator.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../CommaLocale.h"
#include "base/DelphiFormat.h"
#include "base/Exceptions.h"
#include "support/Throws.h"

using namespace quorvane;

namespace {

const TFormatSettings Comma{','};

struct FormatCase {
    const char* Name;
    std::string Actual;
    const char* Expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of dumping the raw bytes of the struct.
void PrintTo(const FormatCase& C, std::ostream* Os) { *Os << C.Name; }

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, ProducesExpectedText) { EXPECT_EQ(GetParam().Actual, GetParam().Expected); }

// Format runs while this table is built, before any test body, and the body merely compares
// strings. 0.0625 is exact in binary, so it is a true tie at three decimals: it gives 0.063, where
// half-to-even would give 0.062. 9.9996 carries through all its nines to 10.000. In "%-9.2x" the
// 17 becomes "11", already two digits, and is then padded on the right to nine columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTable,
    ::testing::Values(FormatCase{"SignedDecimal", Format("%d|%d", {42, -7}), "42|-7"},
                      FormatCase{"UnsignedAbove2Pow31PrintsNegative", Format("%d", {uint32_t{4294967295u}}), "-1"},
                      FormatCase{"LeftJustifiedString", Format("[%-6s]", {"Index"}), "[Index ]"},
                      FormatCase{"WidthNeverCuts", Format("[%-3s]", {"Longer"}), "[Longer]"},
                      FormatCase{"LeftJustifiedInt", Format("[%-12d]", {100}), "[100         ]"},
                      FormatCase{"RightJustifiedInt", Format("[%5d]", {42}), "[   42]"},
                      FormatCase{"HexZeroFilled", Format("$%8.8x", {0x5800}), "$00005800"},
                      FormatCase{"HexUpperCase", Format("%2.2x", {0xab}), "AB"},
                      FormatCase{"HexLeftJustified", Format("$%-9.2x|", {17}), "$11       |"},
                      FormatCase{"HexOfNegativeIs32Bit", Format("%x", {-1}), "FFFFFFFF"},
                      FormatCase{"FixedThreeDecimals", Format("%.3f", {0.1}), "0.100"},
                      FormatCase{"FixedRegionalComma", Format("%.3f", {0.1}, Comma), "0,100"},
                      FormatCase{"FixedLeftJustified", Format("[%-12.3f]", {1.5}), "[1.500       ]"},
                      FormatCase{"FixedHalfAwayFromZero", Format("%.3f", {0.0625}), "0.063"},
                      FormatCase{"FixedCarry", Format("%.3f", {9.9996}), "10.000"},
                      FormatCase{"FixedNegative", Format("%.3f", {-2.5}), "-2.500"},
                      FormatCase{"FixedLarge", Format("%.3f", {123456.789}), "123456.789"},
                      FormatCase{"FixedZero", Format("%.3f", {0.0}), "0.000"},
                      FormatCase{"FixedInfinity", Format("%.3f", {std::numeric_limits<double>::infinity()}), "INF"},
                      FormatCase{"Percent", Format("100%%", {}), "100%"},
                      FormatCase{"IntegerPrecisionZeroFills", Format("%.4d", {7}), "0007"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Format, MismatchedArgumentRaises) {
    // Builds the expected message around the whole format string, not just the specifier that
    // failed. "%d %d" with one argument therefore quotes both specifiers.
    const auto Refused = [](const std::string& Fmt) {
        return test::ThrowsExactly<EConvertError>("Format '" + Fmt + "' invalid or incompatible with argument");
    };
    EXPECT_THAT([] { (void)Format("%d", {"text"}); }, Refused("%d"));
    EXPECT_THAT([] { (void)Format("%d %d", {1}); }, Refused("%d %d"));
    EXPECT_THAT([] { (void)Format("%s", {1.5}); }, Refused("%s"));
}

TEST(Format, DefaultSettingsAreSettable) {
    // This is a reference to shared state, so the assignment below changes what later Format calls
    // without explicit settings produce. The copy in Saved must be taken before that. EXPECT
    // failures do not leave the test, so the restore at the end still runs after one.
    TFormatSettings& Settings = DefaultFormatSettings();
    const TFormatSettings Saved = Settings;
    Settings.DecimalSeparator = ',';
    EXPECT_EQ(Format("%.3f", {0.5}), "0,500");
    EXPECT_EQ(Format("%.3f", {0.5}, InvariantFormatSettings()), "0.500");
    Settings = Saved;
}

TEST(TryStrToInt, ClassicRules) {
    int32_t V = 0;
    EXPECT_TRUE(TryStrToInt("12", V));
    EXPECT_EQ(V, 12);
    // Leading blanks are accepted, but the trailing blank in "12 " further down is refused. The
    // dollar sign marks hexadecimal, so "$10" is 16.
    EXPECT_TRUE(TryStrToInt("  -15", V));
    EXPECT_EQ(V, -15);
    EXPECT_TRUE(TryStrToInt("$10", V));
    EXPECT_EQ(V, 16);
    // The negative range reaches one further than the positive. -2147483648 fits in 32 bits, while
    // 2147483648 is one past the maximum and must fail rather than wrap.
    EXPECT_TRUE(TryStrToInt("-2147483648", V));
    EXPECT_EQ(V, std::numeric_limits<int32_t>::min());
    EXPECT_FALSE(TryStrToInt("2147483648", V));
    EXPECT_FALSE(TryStrToInt("12 ", V));
    EXPECT_FALSE(TryStrToInt("", V));
    EXPECT_FALSE(TryStrToInt("1x", V));
}

TEST(TryStrToFloat, UsesTheGivenSeparator) {
    double V = 0;
    EXPECT_TRUE(TryStrToFloat("0.08", V, InvariantFormatSettings()));
    EXPECT_DOUBLE_EQ(V, 0.08);
    // Unlike the integer parser, this one takes blanks on both sides. The separator is strict:
    // with Comma a dot is refused, not treated as a second decimal mark.
    EXPECT_TRUE(TryStrToFloat(" 0,08 ", V, Comma));
    EXPECT_DOUBLE_EQ(V, 0.08);
    EXPECT_FALSE(TryStrToFloat("0.08", V, Comma));
    EXPECT_FALSE(TryStrToFloat("abc", V, InvariantFormatSettings()));
    EXPECT_FALSE(TryStrToFloat("", V, InvariantFormatSettings()));
    EXPECT_TRUE(TryStrToFloat("1e-2", V, InvariantFormatSettings()));
    EXPECT_DOUBLE_EQ(V, 0.01);
    EXPECT_FALSE(TryStrToFloat("1e", V, InvariantFormatSettings()));
}

TEST(TryStrToFloat, EdgesOfTheNumberForm) {
    // A digit is needed on at least one side of the separator, so "-.5" and "5." pass while "."
    // and "+" do not. Values too small for a double count as success and give zero. -0.0 equals
    // 0.0 in the comparison below, so the sign of that zero plays no part.
    const struct {
        const char* Text;
        bool Ok;
        double Value;
    } Cases[] = {
        {"+0.5", true, 0.5},  {"-.5", true, -0.5},      {"5.", true, 5.0},         {" 1E2 ", true, 100.0},
        {".", false, 0},      {"+", false, 0},          {"0.5.", false, 0},        {"0x10", false, 0},
        {"1e-5000", true, 0}, {"-1e-5000", true, -0.0}, {"0.0001e-4990", true, 0},
    };
    for (const auto& C : Cases) {
        // Starts from a value no case expects, so a zero result proves that the parser wrote it
        // rather than left the variable alone.
        double V = 12345;
        EXPECT_EQ(TryStrToFloat(C.Text, V, InvariantFormatSettings()), C.Ok) << C.Text;
        if (C.Ok) {
            EXPECT_EQ(V, C.Value) << C.Text;
        }
    }
    double V = 0;
    // Overflow is a success too and yields an infinity of the right sign. The second text has
    // twenty digits before its exponent, so its size is about 1.2e4999, far above the double limit
    // of about 1.8e308.
    ASSERT_TRUE(TryStrToFloat("1e5000", V, InvariantFormatSettings()));
    EXPECT_EQ(V, std::numeric_limits<double>::infinity());
    ASSERT_TRUE(TryStrToFloat("-12345678901234567890e4980", V, InvariantFormatSettings()));
    EXPECT_EQ(V, -std::numeric_limits<double>::infinity());
}

// A toolkit sets the C locale from the environment; reading and writing
// numbers must follow the given settings alone.
TEST(CommaLocale, NumbersFollowTheSettingsNotTheCLocale) {
    // Must stay in scope for the whole test, because the Format calls in the Writes table run
    // inside this body as well.
    const test::TCommaLocale Locale;
    QUORVANE_REQUIRE_COMMA_LOCALE(Locale);
    const struct {
        const char* Text;
        const TFormatSettings& Settings;
        double Value;
    } Reads[] = {
        {"0,08", Comma, 0.08},
        {"1,5", Comma, 1.5},
        {"0.08", InvariantFormatSettings(), 0.08},
        {"2.5e-1", InvariantFormatSettings(), 0.25},
    };
    for (const auto& C : Reads) {
        double V = 0;
        EXPECT_TRUE(TryStrToFloat(C.Text, V, C.Settings)) << C.Text;
        EXPECT_EQ(V, C.Value) << C.Text;
    }
    double V = 0;
    EXPECT_FALSE(TryStrToFloat("0.08", V, Comma));

    // 1234.5625 is another exact tie and rounds away from zero to 1234.563. 1234.5 in "%.2e" is
    // 1.2345 times a thousand, cut to 1.23 with a capital E and a two-digit exponent.
    const struct {
        std::string Actual;
        const char* Expected;
    } Writes[] = {
        {Format("%.3f", {0.08}, Comma), "0,080"},
        {Format("%.3f", {0.08}, InvariantFormatSettings()), "0.080"},
        {Format("%.3f", {1234.5625}, InvariantFormatSettings()), "1234.563"},
        {Format("%g", {1.5}, InvariantFormatSettings()), "1.5"},
        {Format("%g", {1.5}, Comma), "1,5"},
        {Format("%.2e", {1234.5}, InvariantFormatSettings()), "1.23E+03"},
    };
    for (const auto& C : Writes) EXPECT_EQ(C.Actual, C.Expected);
}

}  // namespace
