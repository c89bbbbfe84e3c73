#pragma once

#include <string>
#include <string_view>

#include "base/AtomicSave.h"

namespace quorvane {

// Writes a text as a text file: split into lines at every CR LF, CR or LF,
// each line followed by CR LF, encoded in the system's 8-bit code page, no
// byte-order mark. An existing file is replaced only once the new one is
// complete. An empty text gives an empty file.
void SaveTextFile(const std::string& FileName, std::string_view Text);
// The same file added to a set of files saved together.
void AddTextFile(TAtomicSaveSet& Save, const std::string& FileName, std::string_view Text);

}  // namespace quorvane
