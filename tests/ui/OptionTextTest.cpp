/*
 * Tables of typed, stored and shown texts check how option texts become values and back: a frame
 * rate, a threshold and file dialog filters. A threshold is typed and shown with the separator in
 * the TFormatSettings passed along, but stored with a full stop. Text that cannot be read gives a
 * default when parsed and an empty string when stored or shown.
 */
#include <gtest/gtest.h>

#include "../CommaLocale.h"
#include "ui/uOptionText.h"

namespace quorvane {
namespace {

// Text without a usable number gives 12. In " 15 FPS" nothing stands before the first blank, so it
// gives 12 too, while "$0F x" is read as hexadecimal 15.
TEST(OptionText, FPSIsTheNumberBeforeTheFirstBlank) {
    const struct {
        const char* Text;
        int32_t FPS;
    } Cases[] = {
        {"10 FPS", 10}, {"12 FPS", 12}, {"15 FPS", 15}, {"24", 24},    {" 15 FPS", 12},  // the cut comes first
        {"FPS 15", 12}, {"", 12},       {"abc", 12},    {"$0F x", 15},
    };
    for (const auto& C : Cases) EXPECT_EQ(ParseFPSText(C.Text), C.FPS) << '"' << C.Text << '"';
}

// The wrong separator makes the whole text unreadable: "0.3" with a comma setting gives the
// default 0.08, not 0 or 0.3. No range is enforced at this step, so 1.5 and -2 pass through.
TEST(OptionText, ThresholdFollowsTheDecimalSeparator) {
    const TFormatSettings Point{'.'};
    const TFormatSettings Comma{','};
    const struct {
        const char* Text;
        const TFormatSettings& Settings;
        double Value;
    } Cases[] = {
        {"0.08", Point, 0.08}, {"0,08", Comma, 0.08}, {"0.3", Comma, 0.08}, {"0,3", Point, 0.08},
        {"abc", Point, 0.08},  {"", Point, 0.08},     {"1.5", Point, 1.5},  {"-2", Comma, -2.0},
    };
    for (const auto& C : Cases) EXPECT_EQ(ParseThresholdText(C.Text, C.Settings), C.Value) << C.Text;
}

// The window runs under the C locale that the toolkit takes from the
// environment: "0,08" was read as 0 and "1,5" as 1 there.
TEST(OptionText, ThresholdUnderACommaLocale) {
    const test::TCommaLocale Locale;
    QUORVANE_REQUIRE_COMMA_LOCALE(Locale);
    const TFormatSettings Comma{','};
    const TFormatSettings Point{'.'};
    const struct {
        const char* Text;
        const TFormatSettings& Settings;
        double Value;
    } Cases[] = {
        {"0,08", Comma, 0.08}, {"1,5", Comma, 1.5}, {" 0,25 ", Comma, 0.25},
        {"0.5", Comma, 0.08},  {"0.3", Point, 0.3}, {"0,3", Point, 0.08},
    };
    for (const auto& C : Cases) EXPECT_EQ(ParseThresholdText(C.Text, C.Settings), C.Value) << C.Text;
}

// Kept between runs with a full stop; shown with the user's separator.
TEST(OptionText, ThresholdIsKeptWithoutTheLocalesForm) {
    const TFormatSettings Point{'.'};
    const TFormatSettings Comma{','};
    const struct {
        const char* Typed;
        const TFormatSettings& Settings;
        const char* Stored;
    } Kept[] = {
        {"0,15", Comma, "0.15"}, {"0.15", Point, "0.15"}, {"0.08", Point, "0.08"}, {" 1,5 ", Comma, "1.5"},
        {"0.15", Comma, ""},     {"abc", Point, ""},      {"", Point, ""},         {"1e-5", Point, "0.00001"},
    };
    // Unreadable input is stored as an empty string rather than as 0.08, and "1e-5" is written out
    // in plain digits.
    for (const auto& C : Kept) EXPECT_EQ(StoredThresholdText(C.Typed, C.Settings), C.Stored) << C.Typed;
    const struct {
        const char* Stored;
        const TFormatSettings& Settings;
        const char* Shown;
    } Shown[] = {
        {"0.15", Comma, "0,15"}, {"0.15", Point, "0.15"}, {"0,15", Point, "0.15"},  // as older versions kept it
        {"0,15", Comma, "0,15"}, {"x", Point, ""},        {"0.08", Point, "0.08"},
    };
    for (const auto& C : Shown) EXPECT_EQ(ShownThresholdText(C.Stored, C.Settings), C.Shown) << C.Stored;
}

// Descriptions and patterns alternate between the bars; several patterns for one description stay
// joined by their semicolon.
TEST(OptionText, FiltersSplitIntoDescriptionAndPatterns) {
    EXPECT_EQ(SplitFileFilter("WAV files (*.wav)|*.wav|All files (*.*)|*.*"),
              (std::vector<TFileFilter>{{"WAV files (*.wav)", "*.wav"}, {"All files (*.*)", "*.*"}}));
    EXPECT_EQ(SplitFileFilter("Sound|*.wav;*.voc"), (std::vector<TFileFilter>{{"Sound", "*.wav;*.voc"}}));
    EXPECT_TRUE(SplitFileFilter("").empty());
}

// Outside Windows *.* turns into *, because as a glob it would miss names without a dot.
TEST(OptionText, FiltersBecomeToolkitNameFilters) {
#ifdef _WIN32
    EXPECT_EQ(ToNameFilterList("JSON files (*.json)|*.json|All files (*.*)|*.*"),
              "JSON files (*.json);;All files (*.*)");
#else
    EXPECT_EQ(ToNameFilterList("JSON files (*.json)|*.json|All files (*.*)|*.*"), "JSON files (*.json);;All files (*)");
#endif
    // A description that does not show its patterns gets them appended in parentheses, with blanks
    // in place of semicolons.
    EXPECT_EQ(ToNameFilterList("Sound|*.wav;*.voc"), "Sound (*.wav *.voc)");
}

}  // namespace
}  // namespace quorvane
