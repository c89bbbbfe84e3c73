/*
 * Checks the texts that a batch run shows and the two export forms of mouth frames. Results are
 * filled in by hand, so no audio is read: they go to the line and bar formatters directly, or
 * through TBatchProgress into a string stream that stands for the error output. Number texts
 * depend on the shared DefaultFormatSettings, which the tests that fix a separator save first and
 * restore afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/DelphiFormat.h"
#include "cli/uBatchProgress.h"
#include "cli/uFrameExport.h"

namespace quorvane {
namespace {

TEST(BatchTextTest, ItemLinesAndProgressBars) {
    const TFormatSettings Saved = DefaultFormatSettings();
    DefaultFormatSettings().DecimalSeparator = ',';
    TLipGenResult Ok;
    Ok.Success = true;
    Ok.InputFile = "in/a.wav";
    Ok.OutputFile = "out/a.lip";
    Ok.FrameCount = 30;
    Ok.Duration = 2.5;
    // The item line leaves warnings out; TBatchProgress writes them on lines of their own.
    Ok.Warnings = {"w1", "w\"2"};
    TLipGenResult Bad;
    Bad.InputFile = "b.wav";
    Bad.OutputFile = "b.lip";
    Bad.ErrorMessage = "File not found: b.wav";
    EXPECT_EQ(FormatItemLine(1, 2, Ok), "[1/2] OK in/a.wav -> out/a.lip (30 frames, 2,500 seconds)");
    EXPECT_EQ(FormatItemLine(2, 2, Bad), "[2/2] FAILED b.wav: File not found: b.wav");
    // For 50 of 200 in 10 seconds, 30 * 50 / 200 = 7.5 gives 7 full marks, the rate is 5 per
    // second and the remaining 150 take 30 seconds. The time left uses the unrounded rate: 100 in
    // 4000 seconds shows as 0,0/s but still gives 4000 seconds, 1:06:40. With nothing finished
    // there is no rate, hence the dashes.
    struct TBarCase {
        size_t Finished, Total;
        double Elapsed;
        const char* Text;
    } const Bars[] = {
        {0, 200, 0, "[..............................] 0/200 0,0/s --:-- left"},
        {50, 200, 10, "[#######.......................] 50/200 5,0/s 0:30 left"},
        {100, 200, 4000, "[###############...............] 100/200 0,0/s 1:06:40 left"},
        {200, 200, 20, "[##############################] 200/200 10,0/s 0:00 left"},
    };
    for (const TBarCase& B : Bars) EXPECT_EQ(FormatProgressBar(B.Finished, B.Total, B.Elapsed), B.Text);
    DefaultFormatSettings() = Saved;
}

TEST(BatchTextTest, LinesPerItemWhenNotATerminal) {
    std::ostringstream Err;
    TBatchProgress Progress(Err, false, 2);
    TLipGenResult Ok;
    Ok.Success = true;
    Ok.InputFile = "a.wav";
    Ok.OutputFile = "a.lip";
    Ok.FrameCount = 6;
    Ok.Duration = 0.5;
    Ok.Warnings = {"Look out."};
    Progress.ItemFinished(Ok);
    TLipGenResult Bad;
    Bad.InputFile = "b.wav";
    Bad.ErrorMessage = "Broken";
    Progress.ItemFinished(Bad);
    Progress.Finish();
    // The expected duration goes through Format as well, so the comparison holds under whichever
    // decimal separator is in force.
    EXPECT_EQ(Err.str(), Format("[1/2] OK a.wav -> a.lip (6 frames, %.3f seconds)\n", {0.5}) +
                             "  warning: Look out.\n[2/2] FAILED b.wav: Broken\n");
}

TEST(BatchTextTest, ABarOnATerminalWithFailuresKeptAboveIt) {
    const TFormatSettings Saved = DefaultFormatSettings();
    DefaultFormatSettings().DecimalSeparator = '.';
    std::ostringstream Err;
    TBatchProgress Progress(Err, true, 2);
    TLipGenResult Bad;
    Bad.InputFile = "b.wav";
    Bad.ErrorMessage = "Broken";
    Progress.ItemFinished(Bad);
    TLipGenResult Ok;
    Ok.Success = true;
    Ok.InputFile = "a.wav";
    Progress.ItemFinished(Ok);
    Progress.Finish();
    DefaultFormatSettings() = Saved;
    const std::string Text = Err.str();
    // Carriage return and ESC [K wipe the bar, the failure takes its line, and the bar is drawn
    // again below it. The comparison stops after "1/2 " because the rate and the time left depend
    // on how fast the test runs.
    EXPECT_THAT(Text, ::testing::StartsWith("\r[" + std::string(30, '.') +
                                            "] 0/2 0.0/s --:-- left\r\x1b[K"
                                            "[1/2] FAILED b.wav: Broken\n\r\x1b[K[" +
                                            std::string(15, '#') + std::string(15, '.') + "] 1/2 "));
    EXPECT_THAT(Text, ::testing::HasSubstr(" left\r\x1b[K[" + std::string(30, '#') + "] 2/2 "));
    EXPECT_THAT(Text, ::testing::EndsWith(" left\n"));
    // A success moves the bar on and leaves no line behind.
    EXPECT_THAT(Text, ::testing::Not(::testing::HasSubstr("OK")));
}

TEST(FrameExportTest, WritesFullPrecisionTsvAndJson) {
    // Seventeen significant digits let a reader get back exactly the same double, which is why
    // 0.55 appears as 0.55000000000000004.
    const TLipFrameArray Frames = {{0.0, msClosed, 0.0, 1.0 / 12}, {1.0 / 12, msWideOpen, 0.55, 1.0 / 12}};
    EXPECT_EQ(FramesToTsv(Frames),
              "time\tmouthState\tintensity\tduration\n"
              "0\tClosed\t0\t0.083333333333333329\n"
              "0.083333333333333329\tWideOpen\t0.55000000000000004\t0.083333333333333329\n");
    EXPECT_EQ(FramesToJson(Frames),
              "[\n"
              "  {\"time\": 0, \"mouthState\": \"Closed\", \"intensity\": 0, \"duration\": 0.083333333333333329},\n"
              "  {\"time\": 0.083333333333333329, \"mouthState\": \"WideOpen\", \"intensity\": 0.55000000000000004, "
              "\"duration\": 0.083333333333333329}\n"
              "]\n");
    EXPECT_EQ(FramesToJson({}), "[\n]\n");
    // JSON has no NaN, so the value must come out as null; otherwise the parser would reject the
    // text.
    const nlohmann::json Odd = nlohmann::json::parse(FramesToJson({{0.0, msClosed, std::nan(""), 0.1}}));
    EXPECT_TRUE(Odd[0]["intensity"].is_null());
}

}  // namespace
}  // namespace quorvane
