/*
 * Renders a head's speech to numbered pictures, then writes the sound and composes a command line
 * for making a video, which is returned and not run. Frame times are derived from the frame number
 * on the sound's position scale, so pictures and sound share one clock.
 */
#include "gamedata/uPreviewExport.h"

#include <algorithm>
#include <filesystem>

#include "audio/uRecordingReader.h"
#include "base/AtomicSave.h"
#include "base/DelphiFormat.h"
#include "base/Exceptions.h"
#include "base/Platform.h"

namespace quorvane {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& P) { return "\"" + PathToUtf8(P) + "\""; }

}  // namespace

// With End and PositionsPerSecond both 44100 and 25 Fps the result is 27: frame 25 falls on End
// and frame 26 after it, where the mouth is closed. An End of UINT64_MAX means that none is known
// and gives one frame.
uint64_t PreviewFrameCount(const TLipTimeline& Lip, uint64_t PositionsPerSecond, int32_t Fps) {
    uint64_t End = Lip.SoundEnd;
    if (!Lip.Markers.empty()) End = std::min<uint64_t>(End, Lip.Markers.back());
    if (End == UINT64_MAX || PositionsPerSecond == 0 || Fps <= 0) return 1;
    return End * static_cast<uint64_t>(Fps) / PositionsPerSecond + 2;
}

TPreviewExportResult ExportPreview(const TTalkingHead& Head, const TLipTimeline& Lip,
                                   const std::vector<int16_t>& Samples, uint32_t Rate, const std::string& Folder,
                                   const std::string& Name, const TPreviewExport& Options,
                                   const TPreviewExportCancel& Cancelled) {
    const uint64_t PerSecond = uint64_t{Rate} * 2;
    const fs::path Root = PathFromUtf8(Folder);
    std::error_code Ec;
    fs::create_directories(Root, Ec);
    if (!fs::is_directory(Root, Ec)) throw EFCreateError("Cannot create the folder " + Folder);
    TPreviewExportResult R;
    const uint64_t Count = PreviewFrameCount(Lip, PerSecond, Options.Fps);
    for (uint64_t K = 0; K < Count; ++K) {
        if (Cancelled && Cancelled(K, Count)) throw Exception(Format("Interrupted after %d of %d frames", {K, Count}));
        // Worked out from K each time so that rounding does not add up: at 44100 positions a
        // second and 24 Fps, frames 1 and 2 are at 1837 and 3675, not 3674.
        const uint64_t Position = K * PerSecond / static_cast<uint64_t>(Options.Fps);
        const std::string Number = std::to_string(K);
        // At least five digits, to match the %05d in the command.
        std::string File(Number.size() < 5 ? 5 - Number.size() : 0, '0');
        File += Number;
        File += ".png";
        SavePng(PathToUtf8(Root / File), Head.Render(Lip, Position, Options.Scale, Options.IgnoreOffsets));
        R.FrameCount = K + 1;
    }
    fs::path Wav = Root / PathFromUtf8(Name);
    // Appended rather than set as the extension, so a dot in Name survives: a.b gives a.b.wav.
    Wav += ".wav";
    SaveBytesAtomically(PathToUtf8(Wav), MonoWavBytes(Samples, Rate));
    R.WavFile = PathToUtf8(Wav);
    fs::path Video = Root / PathFromUtf8(Name);
    Video += ".mp4";
    R.Command = "ffmpeg -framerate " + std::to_string(Options.Fps) + " -i " + Quoted(Root / "%05d.png") + " -i " +
                Quoted(Wav) + " -c:v libx264 -pix_fmt yuv420p -c:a aac " + Quoted(Video);
    return R;
}

}  // namespace quorvane
