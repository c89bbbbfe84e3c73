#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quorvane {

enum class TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

// A byte stream with a position and a size. Read and Write answer how many
// bytes they transferred; short transfers are not errors at this level.
class TStream {
public:
    virtual ~TStream() = default;
    virtual int64_t Read(void* Buffer, int64_t Count) = 0;
    virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
    [[nodiscard]] virtual int64_t Size();

    [[nodiscard]] int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t Value) { Seek(Value, TSeekOrigin::soBeginning); }
};

enum class TFileMode : uint8_t {
    fmOpenRead,                // read, no sharing restriction
    fmOpenReadShareDenyWrite,  // read; others may read but not write while open
    fmCreate,                  // create anew, replacing an existing file
};

// A file on disk. Opening failures raise EFOpenError / EFCreateError with the
// path and the system's reason.
class TFileStream final : public TStream {
public:
    TFileStream(const std::string& FileName, TFileMode Mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    [[nodiscard]] int64_t Size() override;
    [[nodiscard]] const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    intptr_t FHandle;
};

// A growable buffer in memory.
class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> Bytes) : FData(std::move(Bytes)) {}

    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    [[nodiscard]] int64_t Size() override { return static_cast<int64_t>(FData.size()); }

    [[nodiscard]] const std::vector<uint8_t>& Bytes() const { return FData; }
    [[nodiscard]] const uint8_t* Memory() const { return FData.data(); }
    void Clear();

private:
    std::vector<uint8_t> FData;
    int64_t FPosition = 0;
};

// Every byte of a file. Raises EFOpenError when it cannot be opened,
// EFTooLargeError when it holds more than MaxSize bytes (before anything is
// read), and EFReadError ("Cannot read file "NAME".") when fewer bytes come
// than it holds.
[[nodiscard]] std::vector<uint8_t> ReadFileBytes(const std::string& FileName,
                                                 int64_t MaxSize = std::numeric_limits<int64_t>::max());

// True when a regular (non-directory) file of that name exists.
[[nodiscard]] bool FileExists(const std::string& FileName);

}  // namespace quorvane
