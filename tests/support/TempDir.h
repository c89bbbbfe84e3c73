#pragma once

// A temporary folder per test or benchmark run, and whole files read and
// written as bytes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace quorvane::test {

using TBytes = std::vector<uint8_t>;

inline void WriteBytes(const std::filesystem::path& Path, const TBytes& Bytes) {
    std::ofstream F(Path, std::ios::binary | std::ios::trunc);
    F.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

inline TBytes ReadBytes(const std::filesystem::path& Path) {
    std::ifstream F(Path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::filesystem::path& Path) {
    const TBytes B = ReadBytes(Path);
    return std::string(B.begin(), B.end());
}

// Names in the tests are UTF-8, as the program's own are; on Windows a plain
// string would be taken in the ANSI code page.
inline std::filesystem::path Utf8Path(const std::string& Text) {
    return std::filesystem::path(std::u8string(Text.begin(), Text.end()));
}
inline std::string Utf8Text(const std::filesystem::path& Path) {
    const std::u8string Text = Path.u8string();
    return std::string(Text.begin(), Text.end());
}

// A fresh folder for one test, removed with everything in it afterwards.
class TTempDir {
public:
    TTempDir() {
        std::random_device Rd;
        FPath =
            std::filesystem::temp_directory_path() / ("quorvane-test-" + std::to_string(Rd()) + std::to_string(Rd()));
        std::filesystem::create_directories(FPath);
    }
    ~TTempDir() {
        std::error_code Ec;
        std::filesystem::remove_all(FPath, Ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return FPath; }
    [[nodiscard]] std::string File(const std::string& Name) const { return Utf8Text(FPath / Utf8Path(Name)); }
    std::string Write(const std::string& Name, const TBytes& Bytes) const {
        WriteBytes(FPath / Utf8Path(Name), Bytes);
        return File(Name);
    }

private:
    std::filesystem::path FPath;
};

}  // namespace quorvane::test
