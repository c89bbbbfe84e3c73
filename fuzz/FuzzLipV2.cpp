// LIP V2 loading (either byte order) followed by the reports, the conversion
// to lip frames and the game check.
#include "FuzzCommon.h"
#include "FuzzTargets.h"
#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane::fuzz {

void FuzzLipV2One(const uint8_t* Data, size_t Size) {
    TFalloutLipFileV2 Lip;
    Tolerate([&] { (void)Lip.LoadFromBytes({Data, Size}); });
    (void)Lip.IsValid();
    Tolerate([&] { (void)Lip.GameCheck(); });
    Tolerate([&] { (void)Lip.GetDuration(); });
    Tolerate([&] { (void)Lip.ToLipFrames(); });
    Tolerate([&] { (void)Lip.ExportDebugInfo(); });
    Tolerate([&] { (void)Lip.ExportToJSON(); });
    Tolerate([&] { (void)Lip.ExportHexDump(); });
}

}  // namespace quorvane::fuzz
