// Scene files: read, their objects made and their creation hooks run, as a scene load
// in the game does. Templates the scene names come from the game's own content.
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/Runtime.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rolvex_fuzz::Quiet();
    engine::SceneManager::SetScenesFolder(rolvex_fuzz::Scratch());
    engine::Resources::SetRoot(ROLVEX_SOURCE_DIR "/content/Resources");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rolvex_fuzz::WriteInput("Fuzz.json", data, size);
    engine::SceneManager::LoadScene("Fuzz");
    engine::SceneManager::Reset();
    engine::Runtime::Get().Reset();
    engine::Resources::UnloadAll();
    return 0;
}
