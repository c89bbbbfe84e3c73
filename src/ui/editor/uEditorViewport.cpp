#include "ui/editor/uEditorViewport.h"

namespace quorvane {
// UNFINISHED stubs.
void TEditorViewport::SetDuration(double S) { FDuration = S; }
void TEditorViewport::SetWidth(int32_t P) { FWidth = P; }
void TEditorViewport::SetPixelsPerSecond(double V, int32_t) { FPixelsPerSecond = V; }
void TEditorViewport::ZoomIn(int32_t) {}
void TEditorViewport::ZoomOut(int32_t) {}
void TEditorViewport::Fit() {}
double TEditorViewport::FitPixelsPerSecond() const { return 100; }
void TEditorViewport::SetScrollSeconds(double S) { FScrollSeconds = S; }
int32_t TEditorViewport::ScrollMaximum() const { return 0; }
int32_t TEditorViewport::ScrollPixels() const { return 0; }
void TEditorViewport::SetScrollPixels(int32_t) {}
bool TEditorViewport::Follow(double) { return false; }
int32_t TEditorViewport::TimeToX(double) const { return 0; }
double TEditorViewport::XToTime(int32_t) const { return 0; }
int32_t TEditorViewport::PositionToX(TLipPosition) const { return 0; }
TLipPosition TEditorViewport::XToPosition(int32_t) const { return 0; }
double TEditorViewport::VisibleEnd() const { return 0; }
std::pair<int32_t, int32_t> TEditorViewport::VisibleSegments(const TLipSegmentArray&, TLipPosition) const {
    return {0, 0};
}
std::vector<TRulerTick> TEditorViewport::RulerTicks() const { return {}; }
THitResult TEditorViewport::HitTest(const TLipSegmentArray&, TLipPosition, int32_t) const { return {}; }
void TEditorViewport::ClampScroll() {}
}  // namespace quorvane
