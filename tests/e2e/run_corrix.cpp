// Spawning corrix for the end-to-end tests.
#include "run_corrix.h"

// Both options are inserted at the front, so the program sees --headless, then --keys=keys.txt,
// then the caller's arguments in their order.
CorrixRun run_corrix(const TempDir& dir, std::vector<std::string> args, const std::string& script,
                     bool window) {
    if (!script.empty()) {
        dir.write("keys.txt", script);
        args.insert(args.begin(), "--keys=keys.txt");
    }
    if (!window) {
        args.insert(args.begin(), "--headless");
    }
    return run_process(CORRIX_BINARY, args, dir.path());
}
