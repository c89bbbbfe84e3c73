#pragma once

#include <string>
#include <string_view>

#include "base/AtomicSave.h"
#include "base/Exceptions.h"

namespace quorvane {

// A file that cannot be read as text, or is no text at all.
class ETextReadError : public Exception {
public:
    using Exception::Exception;
};

// Writes a text as a text file: split into lines at every CR LF, CR or LF,
// each line followed by CR LF, encoded in the system's 8-bit code page, no
// byte-order mark. An existing file is replaced only once the new one is
// complete. An empty text gives an empty file.
void SaveTextFile(const std::string& FileName, std::string_view Text);
// The same file added to a set of files saved together.
void AddTextFile(TAtomicSaveSet& Save, const std::string& FileName, std::string_view Text);

// Raises Exception "File not found: %s", "%s is a folder, not a file" or
// "%s is not a regular file" unless FileName names a regular file to read.
void CheckFileToRead(const std::string& FileName);

// A text file as UTF-8: UTF-16 with a byte-order mark (either byte order) is
// converted, a UTF-8 byte-order mark dropped; bytes without a mark are passed
// on as they stand (the readers take what is not UTF-8 for the 8-bit code
// page). Raises what CheckFileToRead raises, the stream layer's open error, or
// ETextReadError for a file that is too large or not text (see TextFromBytes).
[[nodiscard]] std::string LoadTextFile(const std::string& FileName);

// The decoding of LoadTextFile; FileName only names the file in messages.
// Not text: NUL characters, a byte-order mark the rest does not match, or
// more than one character in ten a control character other than tab, line
// break and form feed.
[[nodiscard]] std::string TextFromBytes(std::string_view Bytes, const std::string& FileName);

[[nodiscard]] bool IsValidUtf8(std::string_view Text);

}  // namespace quorvane
