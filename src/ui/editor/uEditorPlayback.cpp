/*
 * Keeps the cursor, the range being played and the playhead, and drives the clock that makes the
 * sound. Play starts the clock, and Tick has to be called repeatedly to move the playhead, restart
 * a loop and notice the end. The cursor stays put during play; when play ends, the playhead falls
 * back to it.
 */
#include "ui/editor/uEditorPlayback.h"

#include <algorithm>

#include "audio/uAudioBuffer.h"

namespace quorvane {

TEditorPlayback::TEditorPlayback(IPlaybackClock& Clock) : FClock(Clock) {}

void TEditorPlayback::SetRecording(const TAudioBuffer* Recording) {
    // Stops the clock while the old recording is still set.
    Stop();
    FRecording = Recording;
    FDuration = Recording ? Recording->Duration() : 0;
    FCursor = 0;
}

void TEditorPlayback::SetDuration(double Seconds) {
    if (FRecording) return;  // the recording's length rules
    FDuration = std::max(Seconds, 0.0);
    FCursor = std::min(FCursor, FDuration);
}

void TEditorPlayback::SetCursor(double Seconds) { FCursor = std::clamp(Seconds, 0.0, FDuration); }

bool TEditorPlayback::TogglePlay(std::optional<TTimeRange> Selection) {
    if (FPlaying) {
        Pause();
        return false;
    }
    if (Selection) {
        FPlayingSelection = true;
        return Play(*Selection);
    }
    FPlayingSelection = false;
    // From the end there is nothing to hear: start over.
    const double From = FCursor >= FDuration ? 0 : FCursor;
    return Play(TTimeRange{From, FDuration});
}

bool TEditorPlayback::Play(TTimeRange Range, bool Loop) {
    Stop();
    if (!FRecording) return false;
    Range.Start = std::clamp(Range.Start, 0.0, FDuration);
    // Uses the Start already clamped, so the limits stay in order and a reversed range becomes
    // empty.
    Range.End = std::clamp(Range.End, Range.Start, FDuration);
    if (Range.End <= Range.Start) return false;
    // Without audio output play goes on silently, as the clock still runs.
    if (!FClock.Start(*FRecording, Range.Start, Range.End, FSpeed)) FNoOutput = true;
    FRange = Range;
    FPlayhead = Range.Start;
    FPlaying = true;
    FLoop = Loop;
    return true;
}

bool TEditorPlayback::PlaySelection(TTimeRange Selection, bool Loop) {
    FPlayingSelection = true;
    return Play(Selection, Loop);
}

void TEditorPlayback::SetSpeed(double Speed) { FSpeed = Speed > 0 ? Speed : 1.0; }

void TEditorPlayback::Pause() {
    if (!FPlaying) return;
    // Brings the playhead up to date; it is saved next because Stop resets it to the cursor.
    Tick();
    const double At = FPlayhead;
    const bool Selection = FPlayingSelection;
    Stop();
    // Space again goes on from where it stopped; a selection plays whole again.
    if (!Selection) SetCursor(At);
}

void TEditorPlayback::Stop() {
    if (FPlaying) FClock.Stop();
    FPlaying = false;
    FLoop = false;
    FPlayhead = FCursor;
}

bool TEditorPlayback::Tick() {
    if (!FPlaying) return false;
    // From 2 s at half speed, 3 elapsed seconds give 2 + 3 * 0.5 = 3.5 s.
    FPlayhead = std::min(FRange.Start + std::max(FClock.ElapsedSeconds(), 0.0) * FSpeed, FRange.End);
    if (FClock.PlayedOut() && FLoop) {
        FClock.Stop();
        if (!FClock.Start(*FRecording, FRange.Start, FRange.End, FSpeed)) FNoOutput = true;
        FPlayhead = FRange.Start;
        return true;
    }
    if (FClock.PlayedOut()) {
        FClock.Stop();
        FPlaying = false;
        FPlayhead = FCursor;
    }
    return FPlaying;
}

double TEditorPlayback::Playhead() const { return FPlaying ? FPlayhead : FCursor; }

bool TEditorPlayback::TakeNoOutputNotice() {
    if (!FNoOutput || FNoOutputReported) return false;
    FNoOutputReported = true;
    return true;
}

}  // namespace quorvane
