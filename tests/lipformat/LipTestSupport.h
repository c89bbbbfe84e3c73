#pragma once

// Byte builders, a stream that refuses to grow, and scratch folders for the LIP tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "base/DelphiFormat.h"
#include "base/Streams.h"

namespace quorvane::test {

using TBytes = std::vector<uint8_t>;

inline void AddLE16(TBytes& B, uint32_t V) {
    B.push_back(static_cast<uint8_t>(V));
    B.push_back(static_cast<uint8_t>(V >> 8));
}

inline void AddLE32(TBytes& B, uint32_t V) {
    for (int I = 0; I < 4; ++I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}

inline void AddBE32(TBytes& B, uint32_t V) {
    for (int I = 3; I >= 0; --I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}

inline void AddText(TBytes& B, const std::string& Text) { B.insert(B.end(), Text.begin(), Text.end()); }

// A LIP V2 file in either byte order.
struct TV2Fixture {
    bool BigEndian = true;
    uint32_t Version = 2;
    uint32_t Magic = 0x5800;
    uint32_t Unknown1 = 0;
    uint32_t Unknown2 = 0;
    uint32_t ACMFileLength = 0;
    uint32_t Unknown3 = 0;
    std::string Name = std::string(8, '\0');  // exactly 8 bytes
    std::string Voc = std::string("VOC\0", 4);
    std::vector<uint8_t> Phonemes;
    std::vector<std::pair<uint32_t, uint32_t>> Markers;  // type, offset
    // Header counts; by default those of the tables.
    int64_t NumPhonemes = -1;
    int64_t NumMarkers = -1;

    [[nodiscard]] TBytes Bytes() const {
        TBytes B;
        auto Add = [&](uint32_t V) { BigEndian ? AddBE32(B, V) : AddLE32(B, V); };
        Add(Version);
        Add(Magic);
        Add(Unknown1);
        Add(Unknown2);
        Add(ACMFileLength);
        Add(NumPhonemes >= 0 ? static_cast<uint32_t>(NumPhonemes) : static_cast<uint32_t>(Phonemes.size()));
        Add(Unknown3);
        Add(NumMarkers >= 0 ? static_cast<uint32_t>(NumMarkers) : static_cast<uint32_t>(Markers.size()));
        AddText(B, Name);
        AddText(B, Voc);
        B.insert(B.end(), Phonemes.begin(), Phonemes.end());
        for (const auto& [Type, Offset] : Markers) {
            Add(Type);
            Add(Offset);
        }
        return B;
    }
};

// The real 97-byte game file: six markers, audio MCS6A, 24366 positions long.
inline TV2Fixture RealGameFile() {
    TV2Fixture F;
    F.ACMFileLength = 0x5F2E;
    F.Name = std::string("MCS6A\0\0\0", 8);
    F.Phonemes = {0x00, 0x16, 0x0A, 0x14, 0x00};
    F.Markers = {{1, 0}, {1, 211}, {1, 2722}, {1, 12583}, {1, 23444}, {1, 24366}};
    return F;
}

// Accepts only the first Limit bytes written; reads nothing.
class TLimitedStream final : public TStream {
public:
    explicit TLimitedStream(int64_t Limit) : FLimit(Limit) {}
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t Count) override {
        const int64_t N = std::max<int64_t>(0, std::min(Count, FLimit - FWritten));
        FWritten += N;
        return N;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return FWritten; }

private:
    int64_t FLimit;
    int64_t FWritten = 0;
};

class TScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device Rd;
        Dir = std::filesystem::temp_directory_path() / ("quorvane-lip-" + std::to_string(Rd()) + std::to_string(Rd()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override {
        std::error_code Ec;
        std::filesystem::remove_all(Dir, Ec);
    }
    [[nodiscard]] std::string PathOf(const std::string& Name) const { return (Dir / Name).string(); }
    [[nodiscard]] size_t EntryCount() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(Dir), {}));
    }
    static void WriteBytes(const std::string& Path, const TBytes& Bytes) {
        std::ofstream Out(Path, std::ios::binary);
        Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    }
    static TBytes ReadBytes(const std::string& Path) {
        std::ifstream In(Path, std::ios::binary);
        return TBytes(std::istreambuf_iterator<char>(In), {});
    }

    std::filesystem::path Dir;
};

// Sets the regional decimal separator for one test and restores it afterwards.
class TDecimalSeparator {
public:
    explicit TDecimalSeparator(char Sep) : FSaved(DefaultFormatSettings().DecimalSeparator) {
        DefaultFormatSettings().DecimalSeparator = Sep;
    }
    ~TDecimalSeparator() { DefaultFormatSettings().DecimalSeparator = FSaved; }
    TDecimalSeparator(const TDecimalSeparator&) = delete;
    TDecimalSeparator& operator=(const TDecimalSeparator&) = delete;

private:
    char FSaved;
};

#ifndef _WIN32
// Caps the size of every file this process writes, for one scope, so that a
// save fails part-way like on a full disk.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t Bytes) {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit Limit = FSaved;
        Limit.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &Limit);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FSaved{};
    void (*FOldHandler)(int) = nullptr;
};
#endif

// Runs Action and answers the message of the exception of type E it raises
// (a failure is recorded when it raises nothing or something else).
template <typename E, typename F>
std::string MessageOf(F&& Action) {
    try {
        Action();
    } catch (const E& Error) {
        return Error.what();
    } catch (const std::exception& Other) {
        ADD_FAILURE() << "unexpected exception: " << Other.what();
        return "<other exception>";
    }
    ADD_FAILURE() << "nothing raised";
    return "<nothing raised>";
}

}  // namespace quorvane::test
