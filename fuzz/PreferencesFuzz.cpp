// The preferences file: read on first use, and written back (keeping the original
// aside) when entries had to be dropped.
#include <cstdlib>
#include <filesystem>

#include "engine/base/LogCapture.h"
#include "engine/data/Preferences.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rolvex_fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = rolvex_fuzz::Scratch() + "/prefs";
    std::filesystem::remove_all(folder);
    const std::string file = rolvex_fuzz::WriteInput("prefs/Preferences.json", data, size);
    engine::Preferences::SetFilePath(file);
    engine::Preferences::HasKey("volume");
    engine::Preferences::GetFloat("volume");
    engine::Preferences::GetString("name");
    if (!engine::Preferences::Save()) return 0;
    // What the store wrote itself must read back without a complaint.
    engine::Preferences::Reload();
    engine::LogCapture log;
    engine::Preferences::GetInt("volume");
    if (log.ErrorCount() > 0) std::abort();
    return 0;
}
