#include <exception>
#include <iostream>
#include <new>

#include "cli/uCliApp.h"
#include "cli/uConsole.h"

int main(int argc, char** argv) {
    // Whatever escapes the commands ends as a message and a failure, never as an abort.
    try {
        quorvane::UseBinaryStandardStreams();
        quorvane::KeepFreedMemoryForReuse();
        quorvane::CancelOnInterrupt();
        return quorvane::RunCli(quorvane::CommandLineArguments(argc, argv), std::cout, std::cerr,
                                quorvane::StdErrIsTerminal());
    } catch (const std::bad_alloc&) {
        std::cerr << "error: out of memory\n";
    } catch (const std::exception& E) {
        std::cerr << "error: " << E.what() << '\n';
    } catch (...) {
        std::cerr << "error: unknown failure\n";
    }
    return quorvane::ExitFailure;
}
