#include "ui/editor/uEditorPlayback.h"

namespace quorvane {
// UNFINISHED stubs.
TEditorPlayback::TEditorPlayback(IPlaybackClock& Clock) : FClock(Clock) {}
void TEditorPlayback::SetRecording(const TAudioBuffer* R) { FRecording = R; }
void TEditorPlayback::SetCursor(double S) { FCursor = S; }
bool TEditorPlayback::TogglePlay(std::optional<TTimeRange>) { return false; }
bool TEditorPlayback::Play(TTimeRange) { return false; }
void TEditorPlayback::Pause() {}
void TEditorPlayback::Stop() {}
bool TEditorPlayback::Tick() { return false; }
double TEditorPlayback::Playhead() const { return FCursor; }
bool TEditorPlayback::TakeNoOutputNotice() { return false; }
}  // namespace quorvane
