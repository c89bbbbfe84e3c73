#pragma once

// A LIP file of either format: which one a file holds, and loading it into
// the object of that format.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lipformat/uFalloutLipFormat.h"
#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane {

// The values are the format codes reported to users ("V%d").
enum TLipFormat : uint8_t {
    lfUnknown = 0,
    lfV1 = 1,
    lfV2 = 2,
};

// By the first four bytes: LIP V2 in either byte order, LIP V1 by its
// signature; a missing or shorter file is unknown.
[[nodiscard]] TLipFormat DetectLipFormat(const std::string& FileName);
[[nodiscard]] TLipFormat DetectLipFormat(std::span<const uint8_t> Bytes);

// A LIP file read into memory once, its format told by its first bytes;
// whoever needs its contents decodes the format it needs from Bytes.
struct TLoadedLip {
    std::string FileName;  // what messages call it
    std::vector<uint8_t> Bytes;
    TLipFormat Format = lfUnknown;
};

[[nodiscard]] TLoadedLip LipFromBytes(std::vector<uint8_t> Bytes, const std::string& FileName);
// A missing file (or a folder) gives no bytes, of unknown format; a file
// that cannot be opened or read raises the stream layer's error.
[[nodiscard]] TLoadedLip ReadLipFile(const std::string& FileName);

// Detects the format and loads the file into the object given for it; a
// format without an object (nullptr) is only reported, so a caller that
// needs one format never fails on a damaged file of the other. Load failures
// propagate.
TLipFormat LoadLipFileOfDetectedFormat(const std::string& FileName, TFalloutLipFile* V1, TFalloutLipFileV2* V2);
// The same on a LIP file read already (ReadLipFile); the objects take its name.
TLipFormat LoadLipOfDetectedFormat(const TLoadedLip& Lip, TFalloutLipFile* V1, TFalloutLipFileV2* V2);

}  // namespace quorvane
