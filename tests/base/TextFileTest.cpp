#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/StringUtils.h"
#include "base/TextFile.h"

using namespace quorvane;

namespace {

std::string ReadAll(const std::filesystem::path& P) {
    std::ifstream In(P, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

TEST(TextFile, LinesEndInCrLfWhateverTheInputBreaks) {
    const auto Dir = std::filesystem::temp_directory_path() / "quorvane-textfile";
    std::filesystem::create_directories(Dir);
    const auto P = Dir / "t.txt";
    struct Case {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd\r\n"},
        {"a\r\n", "a\r\n"},
        {"\n\n", "\r\n\r\n"},
#ifdef _WIN32
        {"caf\xc3\xa9", "caf\xe9\r\n"},  // the ANSI code page (Windows-1252 on Western systems)
#else
        {"caf\xc3\xa9", "caf\xc3\xa9\r\n"},  // UTF-8 is this system's 8-bit encoding off Windows
#endif
    };
    for (const auto& C : Cases) {
        SaveTextFile(P.string(), C.In);
        EXPECT_EQ(ReadAll(P), C.Out) << "input: " << C.In;
    }
    std::filesystem::remove_all(Dir);
}

TEST(StringUtils, TrimAndCase) {
    EXPECT_EQ(Trim(" \t\r\nab c\x01 "), "ab c");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(LowerCaseAscii("HeLLo \xc3\x89"), "hello \xc3\x89");
    EXPECT_EQ(UpperCaseAscii("gate3_x"), "GATE3_X");
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

}  // namespace
