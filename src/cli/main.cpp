#include <iostream>

#include "cli/uCliApp.h"
#include "cli/uConsole.h"

int main(int argc, char** argv) {
    quorvane::UseBinaryStandardStreams();
    quorvane::KeepFreedMemoryForReuse();
    quorvane::CancelOnInterrupt();
    return quorvane::RunCli(quorvane::CommandLineArguments(argc, argv), std::cout, std::cerr,
                            quorvane::StdErrIsTerminal());
}
