#pragma once

// A folder too deep to open by its path, for the failures of folder scans.

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::test {

// A folder below Root whose path is longer than the system opens (PATH_MAX),
// made step by step from open folders: nobody, root included, can read it by
// its path. It holds one recording.
class TTooDeepFolder {
public:
    explicit TTooDeepFolder(const std::filesystem::path& Root) : FRoot(Root) {
        int Fd = ::open(Root.c_str(), O_RDONLY | O_DIRECTORY);
        FPath = Root.string();
        while (Fd >= 0 && FPath.size() <= PATH_MAX) {
            (void)::mkdirat(Fd, FName.c_str(), 0755);
            const int Next = ::openat(Fd, FName.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(Fd);
            Fd = Next;
            FPath += "/" + FName;
            ++FDepth;
        }
        if (Fd >= 0) ::close(::openat(Fd, "deep.wav", O_WRONLY | O_CREAT, 0644));
        if (Fd >= 0) ::close(Fd);
    }
    // Deepest first, through open folders: removing by path fails.
    ~TTooDeepFolder() {
        std::vector<int> Fds{::open(FRoot.c_str(), O_RDONLY | O_DIRECTORY)};
        for (int I = 0; I < FDepth; ++I) Fds.push_back(::openat(Fds.back(), FName.c_str(), O_RDONLY | O_DIRECTORY));
        (void)::unlinkat(Fds.back(), "deep.wav", 0);
        for (size_t I = Fds.size() - 1; I > 0; --I) {
            ::close(Fds[I]);
            (void)::unlinkat(Fds[I - 1], FName.c_str(), AT_REMOVEDIR);
        }
        ::close(Fds[0]);
    }
    TTooDeepFolder(const TTooDeepFolder&) = delete;
    TTooDeepFolder& operator=(const TTooDeepFolder&) = delete;
    // The first folder on the way down that cannot be opened by its path.
    [[nodiscard]] std::string FirstUnreadable() const {
        std::string Path = FRoot.string();
        while (Path.size() < PATH_MAX) Path += "/" + FName;
        return Path;
    }

private:
    std::filesystem::path FRoot;
    std::string FName = std::string(200, 'd');
    std::string FPath;
    int FDepth = 0;
};

}  // namespace quorvane::test
#endif
