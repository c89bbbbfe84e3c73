#pragma once

// Playback without a toolkit: the cursor, what is playing and where the
// playhead is. Sound and time come from an IPlaybackClock: the window gives one
// fed by its audio output's processed time, tests a fake.

#include <cstdint>
#include <optional>

namespace quorvane {

class TAudioBuffer;

class IPlaybackClock {
public:
    virtual ~IPlaybackClock() = default;
    // Plays the recording's samples from From to To seconds at Speed (0.5:
    // half as fast, an octave lower) and starts the clock at 0. True when the
    // sound is heard; false when there is no audio output, in which case the
    // clock runs all the same (silently).
    virtual bool Start(const TAudioBuffer& Recording, double FromSeconds, double ToSeconds, double Speed) = 0;
    // Stops sound and clock.
    virtual void Stop() = 0;
    // Seconds of sound heard since Start (the device's position, not what was handed to it):
    // at half speed, twice the recording's seconds.
    [[nodiscard]] virtual double ElapsedSeconds() const = 0;
    // The whole range has been heard: the device has drained. Stopping before
    // that cuts off what the device still holds.
    [[nodiscard]] virtual bool PlayedOut() const = 0;
};

struct TTimeRange {
    double Start = 0;
    double End = 0;
};

class TEditorPlayback {
public:
    explicit TEditorPlayback(IPlaybackClock& Clock);

    void SetRecording(const TAudioBuffer* Recording);
    // The cursor's range without a recording (a LIP file alone): its length.
    void SetDuration(double Seconds);
    [[nodiscard]] double Duration() const { return FDuration; }

    // ---- Cursor ----
    [[nodiscard]] double Cursor() const { return FCursor; }
    // Clamped to 0 .. Duration.
    void SetCursor(double Seconds);

    // ---- Play / pause ----
    // Plays the selection when given (and stops at its end), else from the
    // cursor to the end; pauses when playing (the cursor moves to the playhead
    // of a play from the cursor). False when nothing can play.
    bool TogglePlay(std::optional<TTimeRange> Selection);
    // Loop: from the start again at its end, until paused or stopped.
    bool Play(TTimeRange Range, bool Loop = false);
    // A range heard whole, as a selection is: a pause leaves the cursor where it was.
    bool PlaySelection(TTimeRange Selection, bool Loop);
    void Pause();
    // Stops without moving the cursor.
    void Stop();
    // Reads the clock; ends when the clock has played the range out (the
    // playhead waits at the range's end meanwhile). True while playing.
    bool Tick();
    [[nodiscard]] bool Playing() const { return FPlaying; }
    [[nodiscard]] bool Looping() const { return FPlaying && FLoop; }
    // Where the sound is: the range's start plus the clock at the speed, at
    // most its end; the cursor when not playing.
    [[nodiscard]] double Playhead() const;
    [[nodiscard]] TTimeRange Range() const { return FRange; }

    // ---- Speed ----
    // 1 or 0.5; taken by the next play.
    void SetSpeed(double Speed);
    [[nodiscard]] double Speed() const { return FSpeed; }

    // ---- Audio output ----
    // True once a Start reported no audio output; NoOutputNotice answers true
    // the first time only, so the status says it once.
    [[nodiscard]] bool NoOutput() const { return FNoOutput; }
    bool TakeNoOutputNotice();

private:
    IPlaybackClock& FClock;
    const TAudioBuffer* FRecording = nullptr;
    double FDuration = 0;
    double FCursor = 0;
    bool FPlaying = false;
    bool FPlayingSelection = false;
    bool FLoop = false;
    double FSpeed = 1;
    TTimeRange FRange;
    double FPlayhead = 0;
    bool FNoOutput = false;
    bool FNoOutputReported = false;
};

}  // namespace quorvane
