#pragma once

#include <cstdint>

namespace quorvane {

// What a recording may be. No line of speech comes near these; a header
// beyond them is damaged or made to exhaust memory, and is refused before
// anything is reserved for it.

// A game line lasts seconds, a long monologue a minute or two. Thirty minutes
// keep a whole recording session in one file possible and bound what one
// file may demand: at 22050 Hz about 40 million samples, at 192000 Hz with
// the samples as doubles under 3 GB.
inline constexpr int32_t LongestRecordingMinutes = 30;
inline constexpr int64_t LongestRecordingSeconds = int64_t{LongestRecordingMinutes} * 60;
// An ACM file may hold the longest recording at 22050 Hz and the silence the
// encoder puts before a loud start (512 samples), with room for a
// resampler's rounding: what Quorvane writes, it reads back.
inline constexpr int64_t MostAcmSamples = LongestRecordingSeconds * 22050 + 1024;
// Telephone speech is 8000 Hz; studio recorders stop at 192000 Hz.
inline constexpr uint32_t LowestSampleRate = 8000;
inline constexpr uint32_t HighestSampleRate = 192000;
// Far above any microphone setup (third-order ambisonics has 16, broadcast
// object files 128); bounds the frame size and the mixing work per frame.
inline constexpr uint32_t MostChannels = 256;
// A recording file is read whole before its header is looked at: one larger
// than the most audio a WAV may hold (2 GiB) with room for its other chunks
// is refused unread.
inline constexpr int64_t MostRecordingFileBytes = (int64_t{1} << 31) + (int64_t{64} << 20);

}  // namespace quorvane
