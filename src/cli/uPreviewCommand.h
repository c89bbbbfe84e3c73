#pragma once

// The preview subcommand: the talking head from the user's own game data,
// animated by a LIP file as the game shows it, written as numbered PNG frames
// with the sound beside them as WAV.

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}  // namespace CLI

namespace quorvane {

struct TPreviewArgs {
    std::string LipFile;
    std::string Game;
    std::string Head;  // a stem or a head number; empty: the LIP file's speech folder
    std::string Mood = "neutral";
    std::string Audio;  // empty: the ACM file beside the LIP file
    std::string Output;
    int Fps = 25;
    int Scale = 1;
    bool IgnoreOffsets = false;
};

// Registers "preview" on the application; the returned subcommand tells whether it was chosen.
CLI::App* AddPreviewCommand(CLI::App& App, TPreviewArgs& Args);

// Writes FOLDER/00000.png... (frame k: the game at time k / fps) and
// FOLDER/<LIP name>.wav; the problems the game would have go to Err, the
// ffmpeg command that makes a video of them to Out. 0 done, 1 failed.
[[nodiscard]] int RunPreview(const TPreviewArgs& Args, std::ostream& Out, std::ostream& Err);

}  // namespace quorvane
