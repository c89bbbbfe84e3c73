// The engine's file services on a LIP file of arbitrary bytes, through the
// entry a file read takes: format detection by the first four bytes, then
// validation, the reports and the comparison, each decoding the bytes anew.
#include <vector>

#include "FuzzCommon.h"
#include "FuzzTargets.h"
#include "engine/uLipGenerator.h"

namespace quorvane::fuzz {

void FuzzLipDetectOne(const uint8_t* Data, size_t Size) {
    const TLoadedLip Lip = LipFromBytes(std::vector<uint8_t>(Data, Data + Size), "fuzz.lip");
    const TLipGenerator Engine;
    (void)Engine.NotLipFileReason(Lip);
    Tolerate([&] { (void)Engine.ValidateLipFile(Lip); });
    Tolerate([&] { (void)Engine.ExportDebugInfo(Lip); });
    Tolerate([&] { (void)Engine.ExportToJSON(Lip); });
    Tolerate([&] { (void)Engine.ExportHexDump(Lip); });
    Tolerate([&] { (void)Engine.CheckLipFileForGame(Lip); });
    Tolerate([&] { (void)Engine.CompareFiles(Lip, Lip); });
}

}  // namespace quorvane::fuzz
