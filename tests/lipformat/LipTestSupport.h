#pragma once

// A stream that refuses to grow, scratch folders, a regional decimal separator
// and a file size cap for the LIP tests; the files themselves come from
// support/LipBytes.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/DelphiFormat.h"
#include "base/Streams.h"
#include "support/FileSizeLimit.h"
#include "support/LipBytes.h"
#include "support/Throws.h"

namespace quorvane::test {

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

}  // namespace quorvane::test
