// libFuzzer's entry into one target body; FUZZ_BODY names it (set by the build).
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FUZZ_BODY(data, size);
}
