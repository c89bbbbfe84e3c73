#pragma once

// Runs the built command-line tool as a separate process, with its standard
// output and error captured in files, without going through a shell.

#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::test {

struct TToolRun {
    int Code = -1;  // the exit code; -1 when the process did not exit normally
    std::string Out;
    std::string Err;
};

// Runs Program with Args in the working folder Folder; its standard output
// and error are captured in files in the folder Capture. The child gets a
// neutral locale and, under AddressSanitizer, a cap on single allocations, so
// reserving memory a file only claims is a finding.
TToolRun RunTool(const std::string& Program, const std::vector<std::string>& Args, const std::filesystem::path& Folder,
                 const std::filesystem::path& Capture);

}  // namespace quorvane::test
