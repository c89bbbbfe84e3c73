#pragma once

// Saving without losing: each output goes to a temporary file beside it and
// replaces the old file only when complete, and several outputs of one task
// replace their old files together or not at all.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/Streams.h"

namespace quorvane {

// A write, flush or close of an output that failed; names the caller's file
// and the system's reason ("Cannot write file "OUT.ACM". No space left on device").
class EFWriteError : public Exception {
public:
    using Exception::Exception;
};

using TStreamWriter = std::function<void(TStream& Stream)>;

// Every output is written at once (Add) to a short-named temporary file beside
// its target, every write, the flush and the close checked; Commit renames
// them all into place. When a rename fails the files already replaced get
// their old contents back; without Commit the temporary files are removed.
// Character devices and pipes (/dev/null, /dev/stdout, a FIFO) are not
// replaced: their bytes are kept until Commit and written straight into them.
// A symbolic link is written through: its final target is replaced (created
// when the link dangles) and the link stays. A read-only file or a folder is
// refused. Failures raise EFCreateError ("Cannot create file "NAME". reason")
// or EFWriteError, both naming the file as the caller gave it.
class TAtomicSaveSet {
public:
    TAtomicSaveSet() = default;
    ~TAtomicSaveSet();
    TAtomicSaveSet(const TAtomicSaveSet&) = delete;
    TAtomicSaveSet& operator=(const TAtomicSaveSet&) = delete;

    // The writer's own exception propagates, its temporary file removed.
    void Add(const std::string& FileName, const TStreamWriter& Writer);
    void AddBytes(const std::string& FileName, const void* Data, size_t Size);
    void AddBytes(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
        AddBytes(FileName, Bytes.data(), Bytes.size());
    }
    void Commit();
    // Removes the temporary files; the old files stay.
    void Discard() noexcept;
    [[nodiscard]] size_t Count() const { return FEntries.size(); }

private:
    struct TEntry {
        std::string FileName;          // as the caller gave it
        std::filesystem::path Target;  // what is replaced: links followed
        std::filesystem::path Temp;    // empty for a device or pipe
        std::vector<uint8_t> Bytes;    // a device's or pipe's, until Commit
        std::filesystem::path Backup;  // the replaced file's old contents during Commit
        bool Existed = false;
        bool Replaced = false;
    };
    void Restore() noexcept;
    void RemoveBackups() noexcept;

    std::vector<TEntry> FEntries;
};

// One file saved as above: the one-file TAtomicSaveSet. The writer's
// exception propagates after the temporary file is removed.
void SaveFileAtomically(const std::string& FileName, const TStreamWriter& Writer);
void SaveBytesAtomically(const std::string& FileName, const std::vector<uint8_t>& Bytes);

}  // namespace quorvane
