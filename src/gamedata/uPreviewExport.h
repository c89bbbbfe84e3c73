#pragma once

// The head preview written out: numbered PNG frames at a frame rate, the
// sound beside them as WAV, and the ffmpeg command that makes a video.

#include <cstdint>
#include <functional>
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

// Asked before each frame with the frames written so far and how many there
// will be; true stops the export there. It may run on a worker thread.
using TPreviewExportCancel = std::function<bool(uint64_t Written, uint64_t Count)>;

// Writes Folder/00000.png ... (frame k: the game at time k / Fps) and
// Folder/<Name>.wav of Samples (16-bit mono at Rate; the game's play cursor
// moves 2 x Rate positions a second). Creates Folder. Raises Exception
// "Interrupted after %d of %d frames" when Cancelled answers true (the frames
// written so far stay, the sound is not written).
[[nodiscard]] TPreviewExportResult ExportPreview(const TTalkingHead& Head, const TLipTimeline& Lip,
                                                 const std::vector<int16_t>& Samples, uint32_t Rate,
                                                 const std::string& Folder, const std::string& Name,
                                                 const TPreviewExport& Options,
                                                 const TPreviewExportCancel& Cancelled = {});

}  // namespace quorvane
