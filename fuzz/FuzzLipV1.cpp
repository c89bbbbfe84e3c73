// LIP V1 loading followed by everything a loaded file offers.
#include "FuzzTargets.h"
#include "FuzzCommon.h"
#include "lipformat/uFalloutLipFormat.h"


namespace quorvane::fuzz {

void FuzzLipV1One(const uint8_t* Data, size_t Size) {
    TFalloutLipFile Lip;
    TMemoryStream Stream = StreamOf(Data, Size);
    bool Loaded = false;
    Tolerate([&] { Loaded = Lip.LoadFromStream(Stream); });
    (void)Lip.IsValid();
    Tolerate([&] { (void)Lip.ToLipFrames(); });
    Tolerate([&] { (void)Lip.ExportDebugInfo(); });
    Tolerate([&] { (void)Lip.ExportToJSON(); });
    if (Loaded) {
        TMemoryStream Out;
        Tolerate([&] { (void)Lip.SaveToStream(Out); });
    }
}

}  // namespace quorvane::fuzz
