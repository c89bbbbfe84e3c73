#pragma once

// The head preview written out: numbered PNG frames at a frame rate, the
// sound beside them as WAV, and the ffmpeg command that makes a video.

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/uTalkingHead.h"

namespace quorvane {

struct TPreviewExport {
    int32_t Fps = 25;
    int32_t Scale = 1;
    bool IgnoreOffsets = false;
};

struct TPreviewExportResult {
    uint64_t FrameCount = 0;
    std::string WavFile;
    std::string Command;  // ffmpeg, one line
};

// How many frames show the speech at Fps: through the sound's end or the
// last marker, whichever comes first, and one of the closed mouth after it.
[[nodiscard]] uint64_t PreviewFrameCount(const TLipTimeline& Lip, uint64_t PositionsPerSecond, int32_t Fps);

// Writes Folder/00000.png ... (frame k: the game at time k / Fps) and
// Folder/<Name>.wav of Samples (16-bit mono at Rate; the game's play cursor
// moves 2 x Rate positions a second). Creates Folder. Stops between frames
// when Cancelled answers true (frames written so far stay).
[[nodiscard]] TPreviewExportResult ExportPreview(const TTalkingHead& Head, const TLipTimeline& Lip,
                                                 const std::vector<int16_t>& Samples, uint32_t Rate,
                                                 const std::string& Folder, const std::string& Name,
                                                 const TPreviewExport& Options, bool (*Cancelled)() = nullptr);

}  // namespace quorvane
