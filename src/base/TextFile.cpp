#include "base/TextFile.h"

#include "base/Exceptions.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/StringUtils.h"

namespace quorvane {

void SaveTextFile(const std::string& FileName, std::string_view Text) {
    const std::string Bytes = Utf8ToAnsi(JoinLines(SplitLines(Text)));
    SaveFileAtomically(FileName, [&](TStream& Stream) {
        if (Stream.Write(Bytes.data(), static_cast<int64_t>(Bytes.size())) != static_cast<int64_t>(Bytes.size()))
            throw Exception("Stream write error");
    });
}

}  // namespace quorvane
