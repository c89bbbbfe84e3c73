#pragma once

// The editor's time axis on screen: zoom (pixels per second), horizontal
// scroll, time <-> pixel, what is visible, ruler ticks and hit tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/editor/uEditorWords.h"
#include "ui/editor/uLipDocument.h"

namespace quorvane {

inline constexpr double ZoomStepFactor = 1.5;
inline constexpr double MaxPixelsPerSecond = 4000;  // 10 ms = 40 pixels
inline constexpr int32_t BoundaryGrabPixels = 4;

struct TRulerTick {
    int32_t X = 0;
    double Seconds = 0;
    bool Major = false;
    std::string Label;  // on major ticks: "1.5 s"
};

enum THitKind : uint8_t {
    hkNone,
    hkSegment,   // Index: the segment
    hkBoundary,  // Index: the boundary (start of segment Index), movable ones only
};

struct THitResult {
    THitKind Kind = hkNone;
    int32_t Index = -1;
    friend bool operator==(const THitResult&, const THitResult&) = default;
};

class TEditorViewport {
public:
    // ---- Geometry ----
    // The length of the axis (the recording or the track) and the view's width.
    void SetDuration(double Seconds);
    void SetWidth(int32_t Pixels);
    [[nodiscard]] double Duration() const { return FDuration; }
    [[nodiscard]] int32_t Width() const { return FWidth; }

    // ---- Zoom ----
    [[nodiscard]] double PixelsPerSecond() const { return FPixelsPerSecond; }
    // Clamped between the Fit level and MaxPixelsPerSecond; the time under AnchorX stays there.
    void SetPixelsPerSecond(double Value, int32_t AnchorX = 0);
    void ZoomIn(int32_t AnchorX);
    void ZoomOut(int32_t AnchorX);
    // The whole axis in the width, scrolled to 0.
    void Fit();
    [[nodiscard]] double FitPixelsPerSecond() const;

    // ---- Scroll ----
    // Seconds at the left edge, clamped to 0 .. Duration - visible span.
    [[nodiscard]] double ScrollSeconds() const { return FScrollSeconds; }
    void SetScrollSeconds(double Seconds);
    // The scroll bar in pixels: 0 .. ScrollMaximum, page = Width.
    [[nodiscard]] int32_t ScrollMaximum() const;
    [[nodiscard]] int32_t ScrollPixels() const;
    void SetScrollPixels(int32_t Pixels);
    // While playing: when the playhead leaves the view (or nears its right
    // edge) the view pages so the playhead is near the left; true when it scrolled.
    bool Follow(double PlayheadSeconds);

    // ---- Arithmetic ----
    [[nodiscard]] int32_t TimeToX(double Seconds) const;
    [[nodiscard]] double XToTime(int32_t X) const;
    [[nodiscard]] int32_t PositionToX(TLipPosition Position) const;
    [[nodiscard]] TLipPosition XToPosition(int32_t X) const;
    [[nodiscard]] double VisibleStart() const { return FScrollSeconds; }
    [[nodiscard]] double VisibleEnd() const;
    // The segments that overlap the view: [first, last) by binary search.
    [[nodiscard]] std::pair<int32_t, int32_t> VisibleSegments(const TLipSegmentArray& Segments, TLipPosition End) const;
    // Ticks in the view: major ones labelled at least ~80 pixels apart, minor between.
    [[nodiscard]] std::vector<TRulerTick> RulerTicks() const;

    // ---- Hit tests on the phoneme track ----
    // A movable boundary within BoundaryGrabPixels wins over the segment under X.
    [[nodiscard]] THitResult HitTest(const TLipSegmentArray& Segments, TLipPosition End, int32_t X) const;
    // On the words track: an edge of a placed word within BoundaryGrabPixels (the nearer one; between
    // two words that touch, the left one's end), else the word under X.
    [[nodiscard]] TWordHit HitTestWords(const TEditorWords& Words, int32_t X) const;

private:
    double FDuration = 0;
    int32_t FWidth = 0;
    double FPixelsPerSecond = 100;
    double FScrollSeconds = 0;
    void ClampScroll();
};

}  // namespace quorvane
