/*
 * Writes a set of files so that their targets change only once all the new contents are complete.
 * Adding a file runs its writer at once into a temporary file beside the target, or into memory
 * when the target is a device. Commit then keeps the old files aside if there are several entries,
 * renames the temporaries over their targets, and writes the devices last. The entries' Temp,
 * Backup, Existed and Replaced fields record how far each one has come, and the steps that undo or
 * clean up go by them. The system calls differ between Windows and POSIX, but the helpers built on
 * them have the same roles.
 */
#include "base/AtomicSave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include "base/FileIdentity.h"
#include "base/Platform.h"
#include "base/StringUtils.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quorvane {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
using THandle = HANDLE;
// Also marks a file that Finish has already closed, so the destructor leaves it alone.
const THandle NoHandle = INVALID_HANDLE_VALUE;
std::string SystemReason() { return LastSystemErrorMessage(); }
#else
using THandle = int;
constexpr THandle NoHandle = -1;
// Reads errno, so it must be called straight after the failing call, before anything else can
// change the value.
std::string SystemReason() { return std::strerror(errno); }
#endif

// Never returns, which lets callers such as CreateTemporary go on without a result for the failed
// case.
[[noreturn]] void CreateFailed(const std::string& FileName, const std::string& Reason) {
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + Reason);
}

[[noreturn]] void WriteFailed(const std::string& FileName, const std::string& Reason) {
    throw EFWriteError("Cannot write file \"" + FileName + "\". " + Reason);
}

// A short name: a long target name (up to the system's 255) leaves no room for more.
fs::path SiblingName(const fs::path& Target, const char* Extension) {
    // One generator per thread, seeded once, so threads need no lock. Names may still collide, and
    // CreateTemporary tries again when they do.
    static thread_local std::mt19937 Rng{std::random_device{}()};
    char Name[32];
    // Gives 15 characters such as ".qv0012ab3f.tmp"; the zero padding keeps the length fixed.
    std::snprintf(Name, sizeof Name, ".qv%08x%s", static_cast<unsigned>(Rng()), Extension);
    // Same directory as the target, so the later rename stays within one file system and needs no
    // copying.
    return Target.parent_path() / Name;
}

// An output file whose every write is checked: a short write is a full disk.
class TOutputFile final : public TStream {
public:
    // Owned is false for a descriptor that belongs to the process, such as standard output;
    // neither Finish nor the destructor closes it.
    TOutputFile(THandle Handle, std::string FileName, bool Owned)
        : FHandle(Handle), FFileName(std::move(FileName)), FOwned(Owned) {}
    // Closes after an exception, when Finish was not completed. Errors are dropped here, so only
    // Finish can confirm that the data was written.
    ~TOutputFile() override {
        if (FOwned && FHandle != NoHandle) CloseQuietly();
    }
    // A copy would close the same handle twice. OpenDevice can still return one by value, because
    // the object is built directly in the caller's variable.
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    // Flushes to the disk (Sync) and closes, both checked.
    void Finish(bool Sync);

private:
    void CloseQuietly() noexcept;

    THandle FHandle;
    std::string FFileName;
    bool FOwned;
};

#ifdef _WIN32

int64_t TOutputFile::Write(const void* Buffer, int64_t Count) {
    const auto* P = static_cast<const uint8_t*>(Buffer);
    int64_t Left = Count;
    // WriteFile takes a 32-bit count and may write less than asked, so the data goes out in pieces
    // of at most 1 GiB; 2.5 GiB needs at least three calls.
    while (Left > 0) {
        DWORD Put = 0;
        const DWORD Want = static_cast<DWORD>(std::min<int64_t>(Left, 1 << 30));
        if (!WriteFile(FHandle, P, Want, &Put, nullptr)) WriteFailed(FFileName, SystemReason());
        // Success with nothing written would repeat this loop forever, so it is reported as a full
        // disk.
        if (Put == 0) {
            SetLastError(ERROR_DISK_FULL);
            WriteFailed(FFileName, SystemReason());
        }
        P += Put;
        Left -= Put;
    }
    return Count;
}

int64_t TOutputFile::Seek(int64_t Offset, TSeekOrigin Origin) {
    LARGE_INTEGER Distance;
    Distance.QuadPart = Offset;
    LARGE_INTEGER Result;
    const DWORD Method = Origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                         : Origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                            : FILE_END;
    // A failed seek returns -1 instead of raising, as lseek does in the POSIX branch.
    if (!SetFilePointerEx(FHandle, Distance, &Result, Method)) return -1;
    return Result.QuadPart;
}

void TOutputFile::Finish(bool Sync) {
    if (Sync && !FlushFileBuffers(FHandle)) WriteFailed(FFileName, SystemReason());
    if (!FOwned) return;
    const HANDLE H = FHandle;
    // Cleared before closing: if the close fails and WriteFailed throws, the destructor must not
    // close the handle again. When the flush above fails, the handle is still set and the
    // destructor closes it.
    FHandle = NoHandle;
    if (!CloseHandle(H)) WriteFailed(FFileName, SystemReason());
}

void TOutputFile::CloseQuietly() noexcept { CloseHandle(FHandle); }

// Windows finds these names in any directory and with any extension, so only the last path part up
// to its first dot counts: "C:\logs\nul.tar.gz" becomes NUL and matches.
bool IsReservedDeviceName(const fs::path& Name) {
    const std::string Text = PathToUtf8(Name);
    if (Text.starts_with("\\\\.\\") || Text.starts_with("//./")) return true;
    std::string Stem = UpperCaseAscii(PathToUtf8(Name.filename()));
    Stem = Stem.substr(0, Stem.find('.'));
    while (!Stem.empty() && (Stem.back() == ' ' || Stem.back() == ':')) Stem.pop_back();
    for (const char* Device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (Stem == Device) return true;
    // COM1 to COM9 and LPT1 to LPT9: "com1.log" matches, while COM0 and COMMON do not.
    return Stem.size() == 4 && (Stem.starts_with("COM") || Stem.starts_with("LPT")) && Stem[3] >= '1' && Stem[3] <= '9';
}

// A read-only file would be replaced by a rename though it refuses a write; refuse it alike.
void RefuseReadOnly(const std::string& FileName, const fs::path& Target) {
    const DWORD Attributes = GetFileAttributesW(Target.wstring().c_str());
    // A missing target gives INVALID_FILE_ATTRIBUTES and passes, since there is nothing to
    // protect; a directory is left to the check in Add.
    if (Attributes != INVALID_FILE_ATTRIBUTES && !(Attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (Attributes & FILE_ATTRIBUTE_READONLY)) {
        // The attribute query succeeded and left no error, so the fitting one is set for
        // SystemReason to read.
        SetLastError(ERROR_ACCESS_DENIED);
        CreateFailed(FileName, SystemReason());
    }
}

THandle CreateTemporary(const std::string& FileName, const fs::path& Target, fs::path& Temp) {
    for (int Attempt = 0;; ++Attempt) {
        Temp = SiblingName(Target, ".tmp");
        const HANDLE H =
            CreateFileW(Temp.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (H != INVALID_HANDLE_VALUE) return H;
        // Only a name that is already taken is worth another try; any other error would come back.
        // The limit allows 101 names in all.
        if (GetLastError() != ERROR_FILE_EXISTS || Attempt >= 100) CreateFailed(FileName, SystemReason());
    }
}

TOutputFile OpenDevice(const std::string& FileName) {
    // OPEN_EXISTING, so a device that is absent is an error and no ordinary file is created in its
    // place.
    const HANDLE H = CreateFileW(Utf8ToWide(FileName).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (H == INVALID_HANDLE_VALUE) CreateFailed(FileName, SystemReason());
    return TOutputFile(H, FileName, true);
}

#else

int64_t TOutputFile::Write(const void* Buffer, int64_t Count) {
    const auto* P = static_cast<const uint8_t*>(Buffer);
    int64_t Left = Count;
    while (Left > 0) {
        const ssize_t Put = ::write(FHandle, P, static_cast<size_t>(std::min<int64_t>(Left, 1 << 30)));
        // A signal interrupted the call before any byte was written; the same piece is tried
        // again.
        if (Put < 0 && errno == EINTR) continue;
        if (Put < 0) WriteFailed(FFileName, SystemReason());
        // A result of 0 sets no errno, so the reason for a full disk is passed explicitly.
        if (Put == 0) WriteFailed(FFileName, std::strerror(ENOSPC));
        P += Put;
        Left -= Put;
    }
    return Count;
}

int64_t TOutputFile::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int Whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    return ::lseek(FHandle, Offset, Whence);
}

void TOutputFile::Finish(bool Sync) {
    if (Sync && ::fdatasync(FHandle) != 0) WriteFailed(FFileName, SystemReason());
    if (!FOwned) return;
    const int Fd = FHandle;
    FHandle = NoHandle;
    // The file is gone from the descriptor table either way; a failure means lost data.
    if (::close(Fd) != 0 && errno != EINTR) WriteFailed(FFileName, SystemReason());
}

void TOutputFile::CloseQuietly() noexcept { ::close(FHandle); }

void RefuseReadOnly(const std::string& FileName, const fs::path& Target) {
    struct stat St {};
    // A missing target passes, and so does anything but a regular file. The access call comes last
    // and leaves in errno the reason that SystemReason reports.
    if (::stat(Target.c_str(), &St) == 0 && S_ISREG(St.st_mode) && ::access(Target.c_str(), W_OK) != 0)
        CreateFailed(FileName, SystemReason());
}

THandle CreateTemporary(const std::string& FileName, const fs::path& Target, fs::path& Temp) {
    struct stat Old {};
    // Read before the temporary is created; for a new target there is no mode to copy, and the
    // 0666 below, reduced by the umask, applies.
    const bool Existed = ::stat(Target.c_str(), &Old) == 0;
    for (int Attempt = 0;; ++Attempt) {
        Temp = SiblingName(Target, ".tmp");
        // O_EXCL makes the call fail when the name exists, even as a symbolic link, so no other
        // file is opened or overwritten.
        const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd >= 0) {
            // The replaced file's permissions carry over.
            if (Existed) (void)::fchmod(Fd, Old.st_mode & 07777);
            return Fd;
        }
        if (errno != EEXIST || Attempt >= 100) CreateFailed(FileName, SystemReason());
    }
}

// The process's own standard streams by name: written through the open
// descriptor, so a redirection keeps what was printed before and after.
int StandardStreamDescriptor(const std::string& FileName) {
    if (FileName == "/dev/stdout") return 1;
    if (FileName == "/dev/stderr") return 2;
    for (const char* Prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!FileName.starts_with(Prefix)) continue;
        const std::string Number = FileName.substr(std::strlen(Prefix));
        // Digits only and at most six, so std::stoi can neither fail nor overflow: "/dev/fd/3"
        // gives 3, while "/dev/fd/3x" and "/dev/fd/" give -1.
        if (Number.empty() || Number.size() > 6 || Number.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(Number);
    }
    return -1;
}

TOutputFile OpenDevice(const std::string& FileName) {
    if (const int Fd = StandardStreamDescriptor(FileName); Fd >= 0) return TOutputFile(Fd, FileName, false);
    // Without O_CREAT and O_TRUNC: the device has to exist already.
    const int Fd = ::open(FileName.c_str(), O_WRONLY | O_CLOEXEC);
    if (Fd < 0) CreateFailed(FileName, SystemReason());
    return TOutputFile(Fd, FileName, true);
}

#endif

// Written straight into: what replacing would break or never reach.
bool IsDevice(const std::string& FileName, const fs::path& Target) {
#ifdef _WIN32
    (void)Target;
    return IsReservedDeviceName(PathFromUtf8(FileName));
#else
    // Must come before the stat: with output redirected to a file, "/dev/stdout" leads to a
    // regular file, and replacing that would leave the open descriptor writing to the old one.
    if (StandardStreamDescriptor(FileName) >= 0) return true;
    struct stat St {};
    // Directories are excluded so that Add can refuse them with its own message.
    return ::stat(Target.c_str(), &St) == 0 && !S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode);
#endif
}

void RemoveQuietly(const fs::path& Path) noexcept {
    std::error_code Ec;
    fs::remove(Path, Ec);
}

}  // namespace

// A set that was never committed removes its temporaries and leaves the targets untouched; after a
// successful Commit the list is empty and nothing happens.
TAtomicSaveSet::~TAtomicSaveSet() { Discard(); }

// Runs the writer before returning. If it throws, the temporary is removed and no entry is added,
// so entries from earlier calls can still be committed.
void TAtomicSaveSet::Add(const std::string& FileName, const TStreamWriter& Writer) {
    TEntry Entry;
    Entry.FileName = FileName;
    // Resolves links first, because a rename onto a link would replace the link and not the file
    // it leads to.
    if (!FollowLinks(PathFromUtf8(FileName), Entry.Target))
        CreateFailed(FileName, std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
    if (IsDevice(FileName, Entry.Target)) {
        // A device cannot be undone, so its bytes wait in memory until Commit. Temp stays empty,
        // which is how Commit recognises the entry as a device.
        TMemoryStream Held;
        Writer(Held);
        Entry.Bytes = Held.Bytes();
        FEntries.push_back(std::move(Entry));
        return;
    }
    std::error_code Ec;
    const fs::file_status Status = fs::status(Entry.Target, Ec);
    if (fs::is_directory(Status)) CreateFailed(FileName, std::make_error_code(std::errc::is_a_directory).message());
    // Decides later whether a backup is made and whether undoing means removing the new file.
    Entry.Existed = fs::exists(Status);
    RefuseReadOnly(FileName, Entry.Target);
    const THandle Handle = CreateTemporary(FileName, Entry.Target, Entry.Temp);
    try {
        TOutputFile File(Handle, FileName, true);
        Writer(File);
        // Flushed to the disk before Commit renames it, so that a crash after the rename does not
        // leave the target with contents that were never stored.
        File.Finish(true);
    } catch (...) {
        // Closed by now: Windows removes no file that is still open.
        RemoveQuietly(Entry.Temp);
        throw;
    }
    FEntries.push_back(std::move(Entry));
}

void TAtomicSaveSet::AddBytes(const std::string& FileName, const void* Data, size_t Size) {
    // Capturing by reference works because Add calls the writer before it returns; the caller's
    // buffer is not needed afterwards.
    Add(FileName, [&](TStream& S) { S.Write(Data, static_cast<int64_t>(Size)); });
}

void TAtomicSaveSet::Commit() {
    // One rename replaces one file at once; with more the old contents are
    // kept aside (a hard link, or a copy where links are not possible).
    const bool Several = FEntries.size() > 1;
    try {
        for (TEntry& E : FEntries) {
            // No backup for a single entry, whose one rename either happens or not, for a device,
            // or for a target that did not exist.
            if (!Several || E.Temp.empty() || !E.Existed) continue;
            const fs::path Backup = SiblingName(E.Target, ".bak");
            std::error_code Ec;
            // The link keeps the old contents reachable under the backup name once the rename has
            // given the target's name to the new file.
            fs::create_hard_link(E.Target, Backup, Ec);
            if (Ec) {
                Ec.clear();
                fs::copy_file(E.Target, Backup, Ec);
            }
            if (Ec) CreateFailed(E.FileName, Ec.message());
            E.Backup = Backup;
        }
    } catch (...) {
        // No target has been changed yet, so dropping the temporaries and backups is enough.
        Discard();
        throw;
    }
    try {
        for (TEntry& E : FEntries) {
            if (E.Temp.empty()) continue;
            std::error_code Ec;
            fs::rename(E.Temp, E.Target, Ec);
            if (Ec) CreateFailed(E.FileName, Ec.message());
            // The temporary name no longer exists; clearing it keeps Discard from trying to remove
            // it, and Replaced tells Restore that this target was changed.
            E.Temp.clear();
            E.Replaced = true;
        }
        // Last: what is written into a device cannot be taken back.
        for (const TEntry& E : FEntries) {
            // Each entry with a temporary was renamed above or the loop threw, so the ones left
            // are devices.
            if (E.Replaced) continue;
            TOutputFile Device = OpenDevice(E.FileName);
            Device.Write(E.Bytes.data(), static_cast<int64_t>(E.Bytes.size()));
            // No sync: pipes and terminals refuse fdatasync, which would turn a good write into an
            // error.
            Device.Finish(false);
        }
    } catch (...) {
        // Restore has to come first, because Discard deletes the backups it needs. If the second
        // of two renames fails, the first target gets its old contents back here.
        Restore();
        Discard();
        throw;
    }
    RemoveBackups();
    FEntries.clear();
}

void TAtomicSaveSet::Restore() noexcept {
    for (TEntry& E : FEntries) {
        // Entries whose rename was not reached still have their old target and need nothing.
        if (!E.Replaced) continue;
        std::error_code Ec;
        if (!E.Backup.empty()) {
            fs::rename(E.Backup, E.Target, Ec);
            if (!Ec) E.Backup.clear();
        } else if (!E.Existed) {
            // The target was new, so undoing means removing it.
            fs::remove(E.Target, Ec);
        }
        E.Replaced = false;
    }
}

void TAtomicSaveSet::RemoveBackups() noexcept {
    for (TEntry& E : FEntries)
        if (!E.Backup.empty()) {
            RemoveQuietly(E.Backup);
            E.Backup.clear();
        }
}

void TAtomicSaveSet::Discard() noexcept {
    // Temp is still set only for files that were not renamed, so a target already replaced is not
    // affected.
    for (TEntry& E : FEntries)
        if (!E.Temp.empty()) RemoveQuietly(E.Temp);
    RemoveBackups();
    FEntries.clear();
}

void SaveBytesAtomically(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
    // If either call throws, the set's destructor clears what is left. With one entry Commit makes
    // no backup.
    TAtomicSaveSet Set;
    Set.AddBytes(FileName, Bytes);
    Set.Commit();
}

void SaveFileAtomically(const std::string& FileName, const TStreamWriter& Writer) {
    TAtomicSaveSet Set;
    Set.Add(FileName, Writer);
    Set.Commit();
}

}  // namespace quorvane
