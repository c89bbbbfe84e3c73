#pragma once

// The command line: argument parsing and the subcommands over the engine.

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class Validator;
}  // namespace CLI

namespace quorvane {

// Exit codes: 0 success, 1 a failed operation, 2 a usage error, 130 interrupted (Ctrl+C).
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 130;

// The check every real-valued option takes before its range: a range lets
// nan through, and an infinity would only be refused by it with a puzzling bound.
[[nodiscard]] CLI::Validator FiniteNumber();

// Runs one command line (Args[0] is the program name) and answers its exit code.
// StdErrIsTerminal decides between a progress bar and one line per batch item.
[[nodiscard]] int RunCli(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err,
                         bool StdErrIsTerminal = false);

}  // namespace quorvane
