#pragma once

// The convert subcommand: WAV to ACM and ACM to WAV, chosen by the extensions.

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace quorvane {

struct TConvertArgs {
    std::string Input;
    std::string Output;
    double Step = 0;  // 0: not given
    double Bits = 0;  // 0: not given
};

// Registers "convert" on the application; the returned subcommand tells whether it was chosen.
CLI::App* AddConvertCommand(CLI::App& App, TConvertArgs& Args);

// Exit codes as the other subcommands: 0 done, 1 failed, 2 extensions that name no conversion.
[[nodiscard]] int RunConvert(const TConvertArgs& Args, std::ostream& Out, std::ostream& Err);

}  // namespace quorvane
