#pragma once

// The command-line tool run in this process, its output caught.

#include <sstream>
#include <string>
#include <vector>

#include "cli/uCliApp.h"

namespace quorvane::test {

struct TCliResult {
    int Code;
    std::string Out;
    std::string Err;
};

inline TCliResult RunCliWith(const std::vector<std::string>& Args) {
    std::vector<std::string> Full = {"quorvane-cli"};
    Full.insert(Full.end(), Args.begin(), Args.end());
    std::ostringstream Out;
    std::ostringstream Err;
    const int Code = RunCli(Full, Out, Err);
    return {Code, Out.str(), Err.str()};
}

}  // namespace quorvane::test
