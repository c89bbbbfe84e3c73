/*
 * Passes each libFuzzer input to the target named by QUORVANE_FUZZ_TARGET.
 */
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    quorvane::fuzz::QUORVANE_FUZZ_TARGET(Data, Size);
    return 0;
}
