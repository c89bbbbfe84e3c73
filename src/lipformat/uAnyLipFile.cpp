/*
 * Tells which of two LIP formats some bytes hold and hands them to the loader of that format. A
 * file is read into memory whole, its format is settled from the first four bytes, and the
 * dispatcher at the end decodes those same bytes, so the disk is read once per load. Unknown data
 * raises nothing here; it comes back as lfUnknown with neither object touched.
 */
#include "lipformat/uAnyLipFile.h"

#include "base/Streams.h"

namespace quorvane {

TLipFormat DetectLipFormat(const std::string& FileName) {
    if (!FileExists(FileName)) return lfUnknown;
    TFileStream Stream(FileName, TFileMode::fmOpenRead);
    if (Stream.Size() < 4) return lfUnknown;
    uint8_t B[4] = {};
    if (Stream.Read(B, 4) != 4) return lfUnknown;
    return DetectLipFormat(B);
}

TLipFormat DetectLipFormat(std::span<const uint8_t> Bytes) {
    if (Bytes.size() < 4) return lfUnknown;
    const uint8_t* B = Bytes.data();
    // LIP V2 in the game's order (00 00 00 02) or the older little-endian one.
    if ((B[0] == 2 && B[1] == 0 && B[2] == 0 && B[3] == 0) || (B[0] == 0 && B[1] == 0 && B[2] == 0 && B[3] == 2))
        return lfV2;
    if (B[0] == 'L' && B[1] == 'I' && B[2] == 'P' && B[3] == 0) return lfV1;
    return lfUnknown;
}

TLoadedLip LipFromBytes(std::vector<uint8_t> Bytes, const std::string& FileName) {
    TLoadedLip Lip;
    Lip.FileName = FileName;
    // Must come before the move below, which takes the contents out of the parameter.
    Lip.Format = DetectLipFormat(Bytes);
    Lip.Bytes = std::move(Bytes);
    return Lip;
}

TLoadedLip ReadLipFile(const std::string& FileName) {
    // Empty bytes are shorter than the four the detection needs, so the result is lfUnknown.
    if (!FileExists(FileName)) return LipFromBytes({}, FileName);
    return LipFromBytes(ReadFileBytes(FileName), FileName);
}

TLipFormat LoadLipFileOfDetectedFormat(const std::string& FileName, TFalloutLipFile* V1, TFalloutLipFileV2* V2) {
    return LoadLipOfDetectedFormat(ReadLipFile(FileName), V1, V2);
}

TLipFormat LoadLipOfDetectedFormat(const TLoadedLip& Lip, TFalloutLipFile* V1, TFalloutLipFileV2* V2) {
    // Both loaders answer true or raise.
    if (Lip.Format == lfV2 && V2 != nullptr) {
        (void)V2->LoadFromBytes(Lip.Bytes, Lip.FileName);
        // Set only after the load has returned, so a raise leaves the object's earlier name.
        V2->SetFileName(Lip.FileName);
    }
    if (Lip.Format == lfV1 && V1 != nullptr) {
        (void)V1->LoadFromBytes(Lip.Bytes, Lip.FileName);
        V1->SetFileName(Lip.FileName);
    }
    return Lip.Format;
}

}  // namespace quorvane
