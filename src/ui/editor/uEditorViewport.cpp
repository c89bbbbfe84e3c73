/*
 * Maps time to pixels and back for all editor panes, and finds what lies in view or under the
 * mouse. The state is a duration, a width, a zoom in pixels per second and a scroll in seconds.
 * Changes to duration, width or zoom pass through SetPixelsPerSecond, which limits the zoom and
 * then the scroll, so the view stays within the recording. The searches over segments rely on them
 * being sorted by start.
 */
#include "ui/editor/uEditorViewport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/DelphiFormat.h"

namespace quorvane {

namespace {

// Labelled ticks at least this far apart.
constexpr double MinMajorSpacing = 80;
// Steps between labelled ticks, each with its number of minor divisions.
struct TTickStep {
    double Seconds;
    int32_t Minor;
};
// Must stay in ascending order: RulerTicks takes the first step that is wide enough.
constexpr TTickStep TickSteps[] = {
    {0.01, 2}, {0.02, 2}, {0.05, 5}, {0.1, 2}, {0.2, 2}, {0.5, 5}, {1, 2},
    {2, 2},    {5, 5},    {10, 2},   {15, 3},  {30, 3},  {60, 2},  {120, 2},
};

// Limited before the cast, because a double beyond the int32_t range has no defined conversion.
int32_t ClampToInt(double Value) { return static_cast<int32_t>(std::clamp(std::floor(Value), -1.0e9, 1.0e9)); }

}  // namespace

void TEditorViewport::SetDuration(double Seconds) {
    FDuration = std::max(Seconds, 0.0);
    // Setting the same zoom again applies the new lower limit, which depends on the duration, and
    // clamps the scroll.
    SetPixelsPerSecond(FPixelsPerSecond);
}

void TEditorViewport::SetWidth(int32_t Pixels) {
    FWidth = std::max(Pixels, 0);
    SetPixelsPerSecond(FPixelsPerSecond);
}

double TEditorViewport::FitPixelsPerSecond() const {
    // Avoids a division by zero while there is no duration or width.
    if (FDuration <= 0 || FWidth <= 0) return 100;
    return std::min(FWidth / FDuration, MaxPixelsPerSecond);
}

// Keeps the time under AnchorX in place. With scroll 10 s, 100 pixels per second and anchor 200,
// that time is 12 s; at 200 pixels per second the scroll becomes 12 - 1 = 11 s. Near either end
// ClampScroll may still shift it.
void TEditorViewport::SetPixelsPerSecond(double Value, int32_t AnchorX) {
    const double Anchor = FScrollSeconds + AnchorX / FPixelsPerSecond;
    const double Low = FitPixelsPerSecond();
    // The lowest zoom shows the whole recording, and a value that is not finite falls back to it.
    FPixelsPerSecond = std::isfinite(Value) ? std::clamp(Value, Low, std::max(Low, MaxPixelsPerSecond)) : Low;
    FScrollSeconds = Anchor - AnchorX / FPixelsPerSecond;
    ClampScroll();
}

void TEditorViewport::ZoomIn(int32_t AnchorX) { SetPixelsPerSecond(FPixelsPerSecond * ZoomStepFactor, AnchorX); }

void TEditorViewport::ZoomOut(int32_t AnchorX) { SetPixelsPerSecond(FPixelsPerSecond / ZoomStepFactor, AnchorX); }

void TEditorViewport::Fit() {
    FPixelsPerSecond = FitPixelsPerSecond();
    FScrollSeconds = 0;
}

void TEditorViewport::SetScrollSeconds(double Seconds) {
    FScrollSeconds = std::isfinite(Seconds) ? Seconds : 0;
    ClampScroll();
}

void TEditorViewport::ClampScroll() {
    // At the Fit level rounding leaves a hair of scroll: none.
    double Last = FDuration - FWidth / FPixelsPerSecond;
    // This also catches a negative value, when the view is wider than the recording; clamp needs
    // its upper limit at 0 or above.
    if (Last < 1e-9) Last = 0;
    FScrollSeconds = std::clamp(FScrollSeconds, 0.0, Last);
}

int32_t TEditorViewport::ScrollMaximum() const {
    return std::max(ClampToInt(std::ceil(FDuration * FPixelsPerSecond)) - FWidth, 0);
}

int32_t TEditorViewport::ScrollPixels() const {
    // Rounding to the nearest pixel must not pass the scroll bar's maximum.
    return std::min(ClampToInt(FScrollSeconds * FPixelsPerSecond + 0.5), ScrollMaximum());
}

void TEditorViewport::SetScrollPixels(int32_t Pixels) { SetScrollSeconds(Pixels / FPixelsPerSecond); }

bool TEditorViewport::Follow(double PlayheadSeconds) {
    const double Span = FWidth / FPixelsPerSecond;
    // Page before the playhead reaches the right edge, so it never leaves the view.
    if (PlayheadSeconds >= FScrollSeconds && PlayheadSeconds < FScrollSeconds + Span * 0.95) return false;
    const double Before = FScrollSeconds;
    // Puts the playhead a twentieth of the view in from the left: with 10 s in view and the
    // playhead at 9.5 s, the scroll becomes 9 s.
    SetScrollSeconds(PlayheadSeconds - Span * 0.05);
    // At the end of the recording the clamp may leave the scroll as it was, and then nothing has
    // moved.
    return FScrollSeconds != Before;
}

int32_t TEditorViewport::TimeToX(double Seconds) const {
    // Half a pixel plus the floor in ClampToInt rounds to the nearest pixel, also left of the view
    // where x is negative.
    return ClampToInt((Seconds - FScrollSeconds) * FPixelsPerSecond + 0.5);
}

double TEditorViewport::XToTime(int32_t X) const { return FScrollSeconds + X / FPixelsPerSecond; }

int32_t TEditorViewport::PositionToX(TLipPosition Position) const { return TimeToX(PositionToSeconds(Position)); }

TLipPosition TEditorViewport::XToPosition(int32_t X) const {
    const TLipPosition End = SecondsToPosition(FDuration);
    return std::clamp<TLipPosition>(SecondsToPosition(XToTime(X)), 0, std::max<TLipPosition>(End, 0));
}

double TEditorViewport::VisibleEnd() const { return FScrollSeconds + FWidth / FPixelsPerSecond; }

// Returns indices as a half-open range, First up to but not including Last.
std::pair<int32_t, int32_t> TEditorViewport::VisibleSegments(const TLipSegmentArray& Segments, TLipPosition End) const {
    if (Segments.empty()) return {0, 0};
    const TLipPosition Left = SecondsToPosition(FScrollSeconds);
    const TLipPosition Right = std::min(SecondsToPosition(VisibleEnd()) + 1, End);
    const auto ByStart = [](const TLipSegment& S, TLipPosition P) { return S.Start < P; };
    // The last segment starting at or before the left edge, then every one starting before the right edge.
    auto First = std::lower_bound(Segments.begin(), Segments.end(), Left + 1, ByStart);
    // The search found the first start after Left, so the segment before it covers the left edge.
    // With starts 0, 100, 200 and Left 150 it finds index 2 and steps back to 1.
    if (First != Segments.begin()) --First;
    // The lower limit Left + 1 keeps the segment at the left edge in the result even when End lies
    // before it.
    const auto Last = std::lower_bound(First, Segments.end(), std::max(Right, Left + 1), ByStart);
    return {static_cast<int32_t>(First - Segments.begin()), static_cast<int32_t>(Last - Segments.begin())};
}

std::vector<TRulerTick> TEditorViewport::RulerTicks() const {
    std::vector<TRulerTick> Ticks;
    if (FWidth <= 0 || FPixelsPerSecond <= 0) return Ticks;
    // The longest step serves when none reaches the spacing. At 50 pixels per second, 1 s gives 50
    // pixels and 2 s gives 100, so labels come every 2 s with a minor tick between.
    TTickStep Step = TickSteps[std::size(TickSteps) - 1];
    for (const TTickStep& S : TickSteps)
        if (S.Seconds * FPixelsPerSecond >= MinMajorSpacing) {
            Step = S;
            break;
        }
    const double Minor = Step.Seconds / Step.Minor;
    // The small tolerance keeps a tick exactly at the left edge when the division comes out
    // slightly above a whole number.
    const int64_t FirstIndex = static_cast<int64_t>(std::ceil(FScrollSeconds / Minor - 1e-9));
    const double Last = std::min(VisibleEnd(), FDuration);
    // In the user's regional form, as the window shows its numbers.
    const TFormatSettings& Fs = DefaultFormatSettings();
    for (int64_t K = FirstIndex;; ++K) {
        // Multiplied from the index, not summed, so rounding errors do not build up along the
        // ruler.
        const double T = static_cast<double>(K) * Minor;
        if (T > Last + 1e-9) break;
        TRulerTick Tick;
        Tick.Seconds = T;
        Tick.X = TimeToX(T);
        // Counted from time 0, not from the left edge, so labels stay on the same times while
        // scrolling.
        Tick.Major = K % Step.Minor == 0;
        if (Tick.Major) {
            const char* Pattern = Step.Seconds < 0.1 ? "%.2f s" : (Step.Seconds < 1 ? "%.1f s" : "%.0f s");
            Tick.Label = Format(Pattern, {T}, Fs);
        }
        Ticks.push_back(std::move(Tick));
    }
    return Ticks;
}

THitResult TEditorViewport::HitTest(const TLipSegmentArray& Segments, TLipPosition End, int32_t X) const {
    if (Segments.empty() || FWidth <= 0) return {};
    const TLipPosition P = SecondsToPosition(std::max(XToTime(X), 0.0));
    if (P > End) return {};
    const auto ByStart = [](TLipPosition Pos, const TLipSegment& S) { return Pos < S.Start; };
    const auto It = std::upper_bound(Segments.begin(), Segments.end(), P, ByStart);
    // The segment before the first one starting after P holds P; the limit 0 covers a P ahead of
    // the first start.
    const int32_t Under = std::max(static_cast<int32_t>(It - Segments.begin()) - 1, 0);
    // The nearest movable boundary (1 .. count - 1) around the segment under X.
    int32_t Best = -1;
    int32_t BestDistance = BoundaryGrabPixels + 1;
    // Looks one boundary beyond each side of the segment, since narrow neighbours can put those
    // within reach too.
    for (int32_t B = std::max(Under - 1, 1); B <= std::min(Under + 2, static_cast<int32_t>(Segments.size()) - 1); ++B) {
        const int32_t D = std::abs(PositionToX(Segments[static_cast<size_t>(B)].Start) - X);
        // BestDistance starts one above the grab distance, so a boundary exactly
        // BoundaryGrabPixels away still counts.
        if (D < BestDistance) {
            Best = B;
            BestDistance = D;
        }
    }
    if (Best >= 0) return {hkBoundary, Best};
    return {hkSegment, Under};
}

// Goes through all placed words once, noting the word under X and the nearest word edge, then
// decides between them.
TWordHit TEditorViewport::HitTestWords(const TEditorWords& Words, int32_t X) const {
    if (FWidth <= 0) return {};
    TWordHit Edge;
    int32_t EdgeDistance = BoundaryGrabPixels + 1;
    TWordHit Under;
    for (size_t I = 0; I < Words.size(); ++I) {
        const TEditorWord& W = Words[I];
        if (!W.Placed) continue;
        const int32_t X0 = PositionToX(W.Start);
        const int32_t X1 = PositionToX(W.End);
        const auto Index = static_cast<int32_t>(I);
        if (X >= X0 && X < X1) Under = {wgWhole, Index};
        for (const auto& [Grip, At] : {std::pair{wgStart, X0}, std::pair{wgEnd, X1}}) {
            const int32_t D = std::abs(At - X);
            // Equal distances keep the earlier: a left word's end before its right neighbour's start.
            if (D < EdgeDistance) {
                Edge = {Grip, Index};
                EdgeDistance = D;
            }
        }
    }
    // A word too narrow for a grip of its own moves whole.
    if (Under.Index >= 0 && Edge.Index == Under.Index &&
        PositionToX(Words[static_cast<size_t>(Under.Index)].End) -
                PositionToX(Words[static_cast<size_t>(Under.Index)].Start) <=
            3 * BoundaryGrabPixels)
        return Under;
    // An edge within reach wins over the word's body, even when X lies just outside that word.
    return Edge.Index >= 0 ? Edge : Under;
}

}  // namespace quorvane
