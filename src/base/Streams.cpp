/*
 * Moves bytes to and from files and memory behind one stream interface, and reads whole files on
 * top of it. The file stream exists twice, for Windows and for POSIX systems, with the same
 * contract: the constructor either gets a handle or throws, and the destructor closes it. Later
 * calls do not throw on a system error but show it in their result, so a caller has to compare the
 * count it gets with the count it asked for, as ReadFileBytes does.
 */
#include "base/Streams.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/Exceptions.h"
#include "base/Platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quorvane {

int64_t TStream::Size() {
    // The size is found by moving to the end, so the old position is noted first and restored
    // afterwards; the caller's next Read or Write goes on where it was.
    const int64_t Saved = Seek(0, TSeekOrigin::soCurrent);
    const int64_t End = Seek(0, TSeekOrigin::soEnd);
    Seek(Saved, TSeekOrigin::soBeginning);
    return End;
}

#ifdef _WIN32

namespace {
HANDLE AsHandle(intptr_t H) { return reinterpret_cast<HANDLE>(H); }
}  // namespace

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName), FHandle(0) {
    const std::wstring WideName = Utf8ToWide(FileName);
    HANDLE H;
    if (Mode == TFileMode::fmCreate) {
        // CREATE_ALWAYS empties a file that already exists. Others may read the file while it is
        // being written, but not write to it.
        H = CreateFileW(WideName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (H == INVALID_HANDLE_VALUE)
            throw EFCreateError("Cannot create file \"" + FileName + "\". " + LastSystemErrorMessage());
    } else {
        // With FILE_SHARE_READ alone the open fails if someone is already writing the file, and
        // keeps new writers out until the stream is closed. The other mode tolerates writers.
        const DWORD Share =
            Mode == TFileMode::fmOpenReadShareDenyWrite ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
        H = CreateFileW(WideName.c_str(), GENERIC_READ, Share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (H == INVALID_HANDLE_VALUE)
            throw EFOpenError("Cannot open file \"" + FileName + "\". " + LastSystemErrorMessage());
    }
    FHandle = reinterpret_cast<intptr_t>(H);
}

TFileStream::~TFileStream() { CloseHandle(AsHandle(FHandle)); }

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
    int64_t Total = 0;
    auto* P = static_cast<uint8_t*>(Buffer);
    while (Count > 0) {
        DWORD Got = 0;
        // ReadFile takes a 32-bit count, so large requests go in pieces of at most 1 GiB; 2.5 GiB
        // takes at least three rounds.
        const DWORD Want = static_cast<DWORD>(std::min<int64_t>(Count, 1 << 30));
        // Success with no bytes means the end of the file. An error ends the loop the same way,
        // and the bytes read so far are still reported.
        if (!ReadFile(AsHandle(FHandle), P, Want, &Got, nullptr) || Got == 0) break;
        Total += Got;
        P += Got;
        Count -= Got;
    }
    return Total;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
    int64_t Total = 0;
    const auto* P = static_cast<const uint8_t*>(Buffer);
    while (Count > 0) {
        DWORD Put = 0;
        const DWORD Want = static_cast<DWORD>(std::min<int64_t>(Count, 1 << 30));
        // A failure, such as a full disk, shows only as a total smaller than Count.
        if (!WriteFile(AsHandle(FHandle), P, Want, &Put, nullptr) || Put == 0) break;
        Total += Put;
        P += Put;
        Count -= Put;
    }
    return Total;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    LARGE_INTEGER Distance;
    Distance.QuadPart = Offset;
    LARGE_INTEGER Result;
    const DWORD Method = Origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                         : Origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                            : FILE_END;
    // -1 marks a failed seek, the same value lseek gives in the POSIX version.
    if (!SetFilePointerEx(AsHandle(FHandle), Distance, &Result, Method)) return -1;
    return Result.QuadPart;
}

int64_t TFileStream::Size() {
    LARGE_INTEGER S;
    if (!GetFileSizeEx(AsHandle(FHandle), &S)) return 0;
    return S.QuadPart;
}

#else

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName), FHandle(-1) {
    int Fd;
    if (Mode == TFileMode::fmCreate) {
        // The process's umask takes its bits away from 0666. O_CLOEXEC keeps the descriptor from
        // passing to programs started later.
        Fd = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (Fd < 0) throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
    } else {
        // No mandatory share modes here: a plain read-only open.
        Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (Fd < 0) throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
        struct stat St {};
        // A read-only open succeeds on a folder, so folders are turned away here rather than at
        // the first read. The descriptor is closed by hand because the destructor does not run
        // when a constructor throws.
        if (::fstat(Fd, &St) == 0 && S_ISDIR(St.st_mode)) {
            ::close(Fd);
            throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(EISDIR));
        }
    }
    FHandle = Fd;
}

TFileStream::~TFileStream() { ::close(static_cast<int>(FHandle)); }

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
    int64_t Total = 0;
    auto* P = static_cast<uint8_t*>(Buffer);
    while (Count > 0) {
        const ssize_t Got =
            ::read(static_cast<int>(FHandle), P, static_cast<size_t>(std::min<int64_t>(Count, 1 << 30)));
        // A signal interrupted the call before any byte arrived, so it is simply repeated.
        if (Got < 0 && errno == EINTR) continue;
        // Zero is the end of the file and a negative value an error; both end the loop with what
        // has been read.
        if (Got <= 0) break;
        Total += Got;
        P += Got;
        Count -= Got;
    }
    return Total;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
    int64_t Total = 0;
    const auto* P = static_cast<const uint8_t*>(Buffer);
    while (Count > 0) {
        const ssize_t Put =
            ::write(static_cast<int>(FHandle), P, static_cast<size_t>(std::min<int64_t>(Count, 1 << 30)));
        // As in Read, an interrupted call has written nothing and is tried again.
        if (Put < 0 && errno == EINTR) continue;
        if (Put <= 0) break;
        Total += Put;
        P += Put;
        Count -= Put;
    }
    return Total;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int Whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    return ::lseek(static_cast<int>(FHandle), Offset, Whence);
}

int64_t TFileStream::Size() {
    struct stat St {};
    if (::fstat(static_cast<int>(FHandle), &St) != 0) return 0;
    return St.st_size;
}

#endif

std::vector<uint8_t> ReadFileBytes(const std::string& FileName, int64_t MaxSize) {
    TFileStream Stream(FileName, TFileMode::fmOpenReadShareDenyWrite);
    const int64_t Size = std::max<int64_t>(Stream.Size(), 0);
    // The limit is checked before the buffer is allocated, so an oversized file costs no memory.
    if (Size > MaxSize)
        throw EFTooLargeError("Cannot read file \"" + FileName + "\". It holds " + std::to_string(Size) +
                                  " bytes; at most " + std::to_string(MaxSize) + " are read",
                              Size);
    std::vector<uint8_t> Bytes(static_cast<size_t>(Size));
    // The file can shrink after its size was taken, which shows here as a short read. For an empty
    // file both counts are 0 and the result is an empty vector.
    if (Stream.Read(Bytes.data(), static_cast<int64_t>(Bytes.size())) != static_cast<int64_t>(Bytes.size()))
        throw EFReadError("Cannot read file \"" + FileName + "\".");
    return Bytes;
}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
    // Seek may have left the position beyond the end; that reads as the end of the data, and it
    // keeps the subtraction below positive.
    if (Count <= 0 || FPosition >= Size()) return 0;
    const int64_t N = std::min(Count, Size() - FPosition);
    std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0) return 0;
    const int64_t End = FPosition + Count;
    // The data grows only when the write passes its end, and resize fills a gap with zeros: with 4
    // bytes held and position 10, writing 2 bytes gives a size of 12 with bytes 4 to 9 zero.
    if (End > Size()) FData.resize(static_cast<size_t>(End));
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = End;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int64_t Base = Origin == TSeekOrigin::soBeginning ? 0 : Origin == TSeekOrigin::soCurrent ? FPosition : Size();
    // A position before the start becomes 0. There is no upper limit, since Read and Write both
    // cope with a position past the end.
    FPosition = std::max<int64_t>(0, Base + Offset);
    return FPosition;
}

void TMemoryStream::Clear() {
    FData.clear();
    // With the old position kept, the next Write would put a run of zeros before its data.
    FPosition = 0;
}

bool FileExists(const std::string& FileName) {
    std::error_code Ec;
    // The overload with an error code returns false where the other would throw. Folders do not
    // count as files here, while a link to a file does.
    return std::filesystem::is_regular_file(PathFromUtf8(FileName), Ec);
}

}  // namespace quorvane
