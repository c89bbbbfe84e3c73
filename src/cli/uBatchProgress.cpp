/*
 * Shows how far a batch has come, as one bar redrawn in place on a terminal or as a line for each
 * item in a log. The constructor starts the clock and draws the empty bar, each finished item
 * advances the count, and the closing call ends the bar's line. The counter and stream have no
 * lock, so calls must come one at a time.
 */
#include "cli/uBatchProgress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "base/DelphiFormat.h"

namespace quorvane {

namespace {

double SecondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ClockText(double Seconds) {
    // Rounded before it is split, so 59.6 seconds shows as "1:00" and not "0:60"; 3725 shows as
    // "1:02:05".
    const int64_t Total = std::llround(std::max(0.0, Seconds));
    const int64_t H = Total / 3600, M = Total / 60 % 60, S = Total % 60;
    return H > 0 ? Format("%d:%.2d:%.2d", {H, M, S}) : Format("%d:%.2d", {M, S});
}

}  // namespace

std::string FormatProgressBar(size_t Finished, size_t Total, double ElapsedSeconds) {
    constexpr size_t Width = 30;
    // Needs Finished <= Total, as the subtractions below are unsigned. 3 of 10 fills 9 of the 30
    // places; an empty batch shows a full bar.
    const size_t Filled = Total == 0 ? Width : Finished * Width / Total;
    const double Rate = ElapsedSeconds > 0 ? static_cast<double>(Finished) / ElapsedSeconds : 0;
    const std::string Left =
        Finished == 0 || Rate <= 0 ? "--:--" : ClockText(static_cast<double>(Total - Finished) / Rate);
    return Format("[%s%s] %d/%d %.1f/s %s left",
                  {std::string(Filled, '#'), std::string(Width - Filled, '.'), static_cast<int64_t>(Finished),
                   static_cast<int64_t>(Total), Rate, Left});
}

std::string FormatItemLine(size_t Finished, size_t Total, const TLipGenResult& Result) {
    const std::string Count = Format("[%d/%d]", {static_cast<int64_t>(Finished), static_cast<int64_t>(Total)});
    if (!Result.Success) return Format("%s FAILED %s: %s", {Count, Result.InputFile, Result.ErrorMessage});
    return Format("%s OK %s -> %s (%d frames, %.3f seconds)",
                  {Count, Result.InputFile, Result.OutputFile, Result.FrameCount, Result.Duration});
}

TBatchProgress::TBatchProgress(std::ostream& Err, bool Terminal, size_t Total)
    : FErr(Err), FTerminal(Terminal), FTotal(Total), FStart(SecondsNow()) {
    // No line break follows, so the next update can return to the line's start and overwrite the
    // bar.
    if (FTerminal) FErr << '\r' << FormatProgressBar(0, FTotal, 0) << std::flush;
}

void TBatchProgress::ItemFinished(const TLipGenResult& Result) {
    ++FFinished;
    if (!FTerminal) {
        FErr << FormatItemLine(FFinished, FTotal, Result) << '\n';
        for (const std::string& W : Result.Warnings) FErr << "  warning: " << W << '\n';
        FErr << std::flush;
        return;
    }
    // Failures stay on screen above the bar.
    if (!Result.Success) FErr << "\r\x1b[K" << FormatItemLine(FFinished, FTotal, Result) << '\n';
    // The escape sequence clears the old bar first; otherwise a shorter new one would leave its
    // tail behind.
    FErr << "\r\x1b[K" << FormatProgressBar(FFinished, FTotal, SecondsNow() - FStart) << std::flush;
}

void TBatchProgress::Finish() {
    if (FTerminal) FErr << '\n' << std::flush;
}

}  // namespace quorvane
