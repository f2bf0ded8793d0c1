// Input scripts of the headless runner, read as `--script FILE` reads them.
#include <string>

#include "engine/scripting/ScriptRunner.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rolvex_fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = rolvex_fuzz::WriteInput("fuzz.script.json", data, size);
    engine::ScriptRunner runner;
    std::string error;
    runner.LoadFile(file, error);
    return 0;
}
