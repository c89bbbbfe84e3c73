// LIP V1 loading followed by everything a loaded file offers.
#include "FuzzCommon.h"
#include "FuzzTargets.h"
#include "lipformat/uFalloutLipFormat.h"

namespace quorvane::fuzz {

void FuzzLipV1One(const uint8_t* Data, size_t Size) {
    TFalloutLipFile Lip;
    bool Loaded = false;
    Tolerate([&] { Loaded = Lip.LoadFromBytes({Data, Size}); });
    (void)Lip.IsValid();
    Tolerate([&] { (void)Lip.ToLipFrames(); });
    // A refused load may leave up to 10000 empty frames behind; formatting
    // them all costs the fuzzer most of its speed, and no caller reports on a
    // file that did not load.
    if (!Loaded) return;
    Tolerate([&] { (void)Lip.ExportDebugInfo(); });
    Tolerate([&] { (void)Lip.ExportToJSON(); });
    TMemoryStream Out;
    Tolerate([&] { (void)Lip.SaveToStream(Out); });
}

}  // namespace quorvane::fuzz
