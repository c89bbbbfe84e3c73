#include "ui/editor/uEditorPainter.h"

namespace quorvane {
// UNFINISHED stubs.
TRGBColor HeadFrameColor(int32_t) { return clGray; }
TPaintOps PaintEditorWaveform(const TAudioBuffer*, const TEditorViewport&, int32_t, const TEditorMarks&) { return {}; }
TPaintOps PaintEditorRuler(const TEditorViewport&, int32_t, const TEditorMarks&) { return {}; }
TPaintOps PaintPhonemeTrack(const TLipDocument&, const TEditorViewport&, int32_t, const TEditorMarks&) { return {}; }
}  // namespace quorvane
