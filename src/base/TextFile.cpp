#include "base/TextFile.h"

#include "base/Platform.h"
#include "base/Streams.h"
#include "base/StringUtils.h"

namespace quorvane {

void AddTextFile(TAtomicSaveSet& Save, const std::string& FileName, std::string_view Text) {
    const std::string Bytes = Utf8ToAnsi(JoinLines(SplitLines(Text)));
    Save.AddBytes(FileName, Bytes.data(), Bytes.size());
}

void SaveTextFile(const std::string& FileName, std::string_view Text) {
    TAtomicSaveSet Save;
    AddTextFile(Save, FileName, Text);
    Save.Commit();
}

}  // namespace quorvane
