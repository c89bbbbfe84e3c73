/*
 * Starts a program as a child process, waits for it to end, and returns its exit code together
 * with the bytes it wrote to standard output and error. RunTool picks two file names in the
 * capture folder, hands them to the platform's Spawn, and reads the files back only after Spawn
 * has returned, when the child has ended. Both versions of Spawn give the child an empty standard
 * input and report a failed start as -1. The Windows version must build one quoted command line,
 * while the POSIX version passes an argument array and its own environment.
 */
#include "ToolRun.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;
#endif

namespace quorvane::test {

namespace {

// Binary mode keeps line ends as the child wrote them. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const std::filesystem::path& P) {
    std::ifstream In(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

#ifdef _WIN32

std::wstring Wide(const std::string& Utf8) {
    if (Utf8.empty()) return {};
    // The first call only measures. With an explicit length, N counts no terminating zero, so the
    // string gets exactly N characters.
    const int N = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring W(static_cast<size_t>(N), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), W.data(), N);
    return W;
}

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring Quoted(const std::wstring& Arg) {
    // An empty argument still needs quotes, or it would vanish from the command line.
    if (!Arg.empty() && Arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return Arg;
    std::wstring Q = L"\"";
    size_t Backslashes = 0;
    for (const wchar_t C : Arg) {
        if (C == L'\\') {
            ++Backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote: there each is doubled and one more
        // escapes the quote, so \" becomes \\\". Elsewhere they are copied as they are.
        Q.append(C == L'"' ? Backslashes * 2 + 1 : Backslashes, L'\\');
        Backslashes = 0;
        Q += C;
    }
    Q.append(Backslashes * 2, L'\\');
    return Q + L"\"";
}

HANDLE InheritableFile(const std::filesystem::path& P) {
    SECURITY_ATTRIBUTES Sa{sizeof(Sa), nullptr, TRUE};
    return CreateFileW(P.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &Sa, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Spawn(const std::string& Program, const std::vector<std::string>& Args, const std::filesystem::path& Folder,
          const std::filesystem::path& Out, const std::filesystem::path& Err) {
    std::wstring CommandLine = Quoted(Wide(Program));
    for (const std::string& A : Args) CommandLine += L" " + Quoted(Wide(A));
    SECURITY_ATTRIBUTES Sa{sizeof(Sa), nullptr, TRUE};
    HANDLE In = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Sa, OPEN_EXISTING, 0, nullptr);
    HANDLE OutH = InheritableFile(Out);
    HANDLE ErrH = InheritableFile(Err);
    STARTUPINFOW Si{};
    Si.cb = sizeof(Si);
    Si.dwFlags = STARTF_USESTDHANDLES;
    Si.hStdInput = In;
    Si.hStdOutput = OutH;
    Si.hStdError = ErrH;
    PROCESS_INFORMATION Pi{};
    int Code = -1;
    // With no application name given, Windows takes the program from the first quoted token.
    // CreateProcessW may write into the command line, hence the mutable buffer, and handle
    // inheritance must be on for the three standard handles to reach the child.
    if (CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, Folder.wstring().c_str(), &Si,
                       &Pi)) {
        WaitForSingleObject(Pi.hProcess, INFINITE);
        DWORD Exit = 0;
        if (GetExitCodeProcess(Pi.hProcess, &Exit)) Code = static_cast<int>(Exit);
        CloseHandle(Pi.hThread);
        CloseHandle(Pi.hProcess);
    }
    CloseHandle(In);
    CloseHandle(OutH);
    CloseHandle(ErrH);
    return Code;
}

#else

std::string AsanOptions() {
    static constexpr const char* AllocationCap = "max_allocation_size_mb=256:allocator_may_return_null=0";
    const char* Current = std::getenv("ASAN_OPTIONS");
    // Later options override earlier ones, so the cap goes last and wins over a value already set.
    return Current && *Current ? std::string(Current) + ":" + AllocationCap : std::string(AllocationCap);
}

int Spawn(const std::string& Program, const std::vector<std::string>& Args, const std::filesystem::path& Folder,
          const std::filesystem::path& Out, const std::filesystem::path& Err) {
    std::vector<std::string> Env;
    for (char** E = environ; *E; ++E) {
        const std::string Entry = *E;
        // The inherited values are left out so that each name occurs once in the child's
        // environment.
        if (!Entry.starts_with("LC_ALL=") && !Entry.starts_with("ASAN_OPTIONS=")) Env.push_back(Entry);
    }
    Env.push_back("LC_ALL=C");
    Env.push_back("ASAN_OPTIONS=" + AsanOptions());
    std::vector<char*> Envp;
    // These pointers refer into the strings of Env, which must not grow or change from here until
    // the spawn.
    for (std::string& E : Env) Envp.push_back(E.data());
    Envp.push_back(nullptr);

    std::vector<std::string> Argv{Program};
    Argv.insert(Argv.end(), Args.begin(), Args.end());
    std::vector<char*> ArgvP;
    for (std::string& A : Argv) ArgvP.push_back(A.data());
    ArgvP.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // Actions run in the order added, so the opens below resolve relative paths against Folder.
    posix_spawn_file_actions_addchdir_np(&Actions, Folder.c_str());
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&Actions, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t Pid = 0;
    const int Failed = posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, ArgvP.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    if (Failed != 0) return -1;
    int Status = 0;
    // A signal can interrupt the wait; only that error is retried.
    while (waitpid(Pid, &Status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

#endif

}  // namespace

TToolRun RunTool(const std::string& Program, const std::vector<std::string>& Args, const std::filesystem::path& Folder,
                 const std::filesystem::path& Capture) {
    const auto Out = Capture / "stdout.txt";
    const auto Err = Capture / "stderr.txt";
    TToolRun Run;
    Run.Code = Spawn(Program, Args, Folder, Out, Err);
    Run.Out = ReadAll(Out);
    Run.Err = ReadAll(Err);
    return Run;
}

}  // namespace quorvane::test
