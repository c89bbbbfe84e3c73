#pragma once

// A LIP file of either format: which one a file holds, and loading it into
// the object of that format.

#include <cstdint>
#include <string>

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

// Detects the format and loads the file into the object given for it; a
// format without an object (nullptr) is only reported, so a caller that
// needs one format never fails on a damaged file of the other. Load failures
// propagate.
TLipFormat LoadLipFileOfDetectedFormat(const std::string& FileName, TFalloutLipFile* V1, TFalloutLipFileV2* V2);

}  // namespace quorvane
