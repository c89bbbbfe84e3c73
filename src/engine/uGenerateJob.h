#pragma once

// One generation as the command line and the window's batch run it: text
// given or from a file, the engine's generation, and the optional debug
// report beside the output.

#include <string>

#include "engine/uLipGenerator.h"

namespace quorvane {

struct TGenerateJob {
    std::string Input;
    std::string Output;
    bool HasText = false;  // Text holds the dialogue text
    std::string Text;
    std::string TextFile;  // read when not empty and HasText is false
    bool DebugReport = false;
    // The file whose name the output's game-ready name was made from (voice.wav
    // for VOICE.LIP); the game's name checks then judge that name. Empty: the output's.
    std::string NamedAfter;
};

// Never raises: a text file that cannot be read or a debug report that cannot
// be written fails the job like a failed generation. The LIP file, the ACM
// and the debug report are replaced together or not at all; none may be the
// recording, the text file or another of them. Once a cancel is requested
// (CancelRequested) the job writes nothing and fails with InterruptedMessage.
inline constexpr const char* InterruptedMessage = "Interrupted; nothing was written";
[[nodiscard]] TLipGenResult RunGenerateJob(TLipGenerator& Engine, const TGenerateJob& Job);

// A dialogue text file as UTF-8, read as LoadTextFile reads it (UTF-16 and
// UTF-8 with or without a byte-order mark; files that are no text refused).
[[nodiscard]] std::string ReadTextFile(const std::string& FileName);

// The debug report of a generation's written file; after the file's own report
// a line names the language the aligned mode read the dialogue text in.
[[nodiscard]] std::string DebugReportText(TLipGenerator& Engine, const TLipGenResult& Result);

// The debug report's path beside a LIP file: voice.lip -> voice.debug.txt.
[[nodiscard]] std::string DebugReportPath(const std::string& OutputLip);

// A batch item's dialogue text: the .txt of the same name beside the WAV file
// (voice.wav -> voice.txt) when it exists; empty otherwise.
[[nodiscard]] std::string DialogTextFileBeside(const std::string& WavFile);

}  // namespace quorvane
