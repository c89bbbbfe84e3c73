#pragma once

// The command line's few platform specifics.

#include <string>
#include <vector>

namespace quorvane {

// Whether standard error is an interactive terminal (a progress bar makes sense).
[[nodiscard]] bool StdErrIsTerminal();
// Standard output and error pass bytes unchanged (CR LF reports stay CR LF on Windows).
void UseBinaryStandardStreams();
// Keeps freed memory in the process for the next voice line: handing the
// sample buffers back to the system after every line makes the next one pay
// page faults for fresh memory, which costs more than its analysis.
void KeepFreedMemoryForReuse();
// Ctrl+C (SIGINT, SIGTERM; the console's close on Windows) requests a cancel
// (RequestCancel) instead of ending the program: the running step finishes
// or writes nothing. A second signal ends the program at once.
void CancelOnInterrupt();
// The program's arguments as UTF-8 (on Windows from the wide command line).
[[nodiscard]] std::vector<std::string> CommandLineArguments(int Argc, char** Argv);

}  // namespace quorvane
