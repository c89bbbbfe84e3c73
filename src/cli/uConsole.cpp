/*
 * Adapts the process to its platform: the terminal, stream, interrupt and argument functions each
 * have a Windows body and a POSIX one, picked at compile time. The interrupt handlers only raise
 * the cancel request, which the working code has to look for itself. The settings hold for the
 * whole process, so they belong before the work they are to affect.
 */
#include "cli/uConsole.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include "base/Platform.h"
#else
#include <unistd.h>

#include <csignal>

#include "base/Platform.h"
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quorvane {

#ifdef _WIN32

bool StdErrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void UseBinaryStandardStreams() {
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
}

namespace {
BOOL WINAPI OnConsoleControl(DWORD Event) {
    // FALSE passes other events on to the next handler in the process's chain.
    if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT && Event != CTRL_CLOSE_EVENT) return FALSE;
    RequestCancel();
    return TRUE;
}
}  // namespace

void CancelOnInterrupt() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

std::vector<std::string> CommandLineArguments(int Argc, char** Argv) {
    int Count = 0;
    wchar_t** Wide = CommandLineToArgvW(GetCommandLineW(), &Count);
    // Without a wide command line the narrow arguments are taken as they are, unconverted.
    if (!Wide) return std::vector<std::string>(Argv, Argv + Argc);
    std::vector<std::string> Args;
    for (int I = 0; I < Count; ++I) Args.push_back(WideToUtf8(Wide[I]));
    // The pointers and their strings are one block, so a single free releases both.
    LocalFree(Wide);
    return Args;
}

#else

bool StdErrIsTerminal() { return isatty(fileno(stderr)) != 0; }

void UseBinaryStandardStreams() {}

namespace {
// Runs in signal context, so RequestCancel may only do async-signal-safe work.
extern "C" void OnInterruptSignal(int) { RequestCancel(); }
}  // namespace

void CancelOnInterrupt() {
    struct sigaction Action {};
    Action.sa_handler = OnInterruptSignal;
    sigemptyset(&Action.sa_mask);
    // Calls in progress go on; a second signal ends the program at once.
    Action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &Action, nullptr);
    sigaction(SIGTERM, &Action, nullptr);
}

std::vector<std::string> CommandLineArguments(int Argc, char** Argv) {
    return std::vector<std::string>(Argv, Argv + Argc);
}

#endif

void KeepFreedMemoryForReuse() {
#ifdef __GLIBC__
    constexpr int MiB = 1024 * 1024;
    // Blocks below this size come from the heap instead of mappings of their own, which would go
    // back to the system on every free.
    mallopt(M_MMAP_THRESHOLD, 32 * MiB);  // glibc's largest
    mallopt(M_TRIM_THRESHOLD, 64 * MiB);
#endif
}

}  // namespace quorvane
