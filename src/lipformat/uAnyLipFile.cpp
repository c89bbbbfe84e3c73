#include "lipformat/uAnyLipFile.h"

#include "base/Streams.h"

namespace quorvane {

TLipFormat DetectLipFormat(const std::string& FileName) {
    if (!FileExists(FileName)) return lfUnknown;
    TFileStream Stream(FileName, TFileMode::fmOpenRead);
    if (Stream.Size() < 4) return lfUnknown;
    uint8_t B[4] = {};
    if (Stream.Read(B, 4) != 4) return lfUnknown;
    // LIP V2 in the game's order (00 00 00 02) or the older little-endian one.
    if ((B[0] == 2 && B[1] == 0 && B[2] == 0 && B[3] == 0) || (B[0] == 0 && B[1] == 0 && B[2] == 0 && B[3] == 2))
        return lfV2;
    if (B[0] == 'L' && B[1] == 'I' && B[2] == 'P' && B[3] == 0) return lfV1;
    return lfUnknown;
}

TLipFormat LoadLipFileOfDetectedFormat(const std::string& FileName, TFalloutLipFile* V1, TFalloutLipFileV2* V2) {
    const TLipFormat Format = DetectLipFormat(FileName);
    // Both loaders answer true or raise.
    if (Format == lfV2 && V2 != nullptr) (void)V2->LoadFromFile(FileName);
    if (Format == lfV1 && V1 != nullptr) (void)V1->LoadFromFile(FileName);
    return Format;
}

}  // namespace quorvane
