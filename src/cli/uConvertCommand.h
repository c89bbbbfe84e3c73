#pragma once

// The convert subcommand: WAV to ACM and ACM to WAV, chosen by the extensions.

#include <iosfwd>
#include <string>

#include "audio/uAcmEncoder.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace quorvane {

struct TConvertArgs {
    std::string Input;
    std::string Output;
    double Step = 0;  // 0: not given
    double Bits = 0;  // 0: not given
};

// The encoder's quality options (--acm-step, --acm-bits; convert also takes
// --step, --bits), shared by convert, generate and batch. The returned options
// let a caller make them depend on another flag.
struct TAcmQualityOptions {
    CLI::Option* Step = nullptr;
    CLI::Option* Bits = nullptr;
};
TAcmQualityOptions AddAcmQualityOptions(CLI::App& Cmd, double& Step, double& Bits, bool ShortNames);
// The default quality unless Step or Bits (0: not given) chooses one.
[[nodiscard]] TAcmQuality AcmQualityFrom(double Step, double Bits);

// Registers "convert" on the application; the returned subcommand tells whether it was chosen.
CLI::App* AddConvertCommand(CLI::App& App, TConvertArgs& Args);

// Exit codes as the other subcommands: 0 done, 1 failed, 2 extensions that name no conversion.
[[nodiscard]] int RunConvert(const TConvertArgs& Args, std::ostream& Out, std::ostream& Err);

}  // namespace quorvane
