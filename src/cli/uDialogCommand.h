#pragma once

// Whole dialogues: msg-check (will the game load this message file?) and
// dialog (a message file and its recordings to every speech pair of a head).

#include <cstdint>
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}  // namespace CLI

namespace quorvane {

struct TMsgCheckArgs {
    std::string MsgFile;
    std::string Encoding;  // empty: from --lang
    std::string Lang = "auto";
    std::string Gender;  // empty, male or female
};

struct TDialogArgs {
    std::string MsgFile;
    std::string Recordings;
    std::string Out;
    std::string Head;
    int32_t HeadNumber = -1;
    std::string Game;
    std::string Lang = "auto";
    std::string Encoding;
    std::string Gender;
    int32_t Jobs = 0;
    bool Recursive = false;
    std::string Report;
    bool DryRun = false;
    bool Force = false;
    double AcmStep = 0;
    double AcmBits = 0;
};

// Register the two subcommands; the returned subcommands tell which was chosen.
CLI::App* AddMsgCheckCommand(CLI::App& App, TMsgCheckArgs& Args);
CLI::App* AddDialogCommand(CLI::App& App, TDialogArgs& Args);

// 0: the game loads the file; 1: it would not (or the file cannot be read).
[[nodiscard]] int RunMsgCheck(const TMsgCheckArgs& Args, std::ostream& Out, std::ostream& Err);
// 0: every line that can be made was made or kept; 1: something failed or was
// refused, or the message file would not load; 130: interrupted.
[[nodiscard]] int RunDialog(const TDialogArgs& Args, std::ostream& Out, std::ostream& Err, bool Terminal);

}  // namespace quorvane
