// Runs one of the program's operations that read a file on the fuzzer's bytes, in an offscreen
// main window, with every dialog answered. The operation is the one the target was built for
// (ZERL_OPERATION), or the one named by the environment variable ZERL_FUZZ_OPERATION.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "OperationRun.h"

namespace {

const opsfuzz::Operation* chosen = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* name = std::getenv("ZERL_FUZZ_OPERATION");
    if (!name || !*name) name = ZERL_OPERATION;
    chosen = opsfuzz::FindOperation(name);
    if (!chosen) {
        std::fprintf(stderr, "no operation '%s'; the operations are:\n", name);
        for (const auto& operation : opsfuzz::Operations())
            std::fprintf(stderr, "  %s\n", operation.name);
        std::exit(2);
    }
    opsfuzz::StartProgram();
    if (chosen->prepare) chosen->prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    opsfuzz::OperationRun run;
    chosen->run(run, std::span<const std::uint8_t>(data, size));
    return 0;
}
