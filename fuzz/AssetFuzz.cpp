// Resource files: data assets (with "class") and templates (object records), loaded
// as a request for any kind of asset loads them.
#include "engine/data/Resources.h"
#include "engine/scene/Runtime.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rolvex_fuzz::Quiet();
    engine::Resources::SetRoot(rolvex_fuzz::Scratch() + "/Resources");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rolvex_fuzz::WriteInput("Resources/Fuzz.json", data, size);
    engine::Resources::Load<engine::Object>("Fuzz");
    engine::Resources::UnloadAll();
    engine::Runtime::Get().Reset();
    return 0;
}
