// The world-state file: read and unscrambled, and its records made into objects, as a
// restore in the game does. Each input is tried twice: as the file itself, and
// scrambled properly, so that the records' reader sees every text too.
#include <filesystem>
#include <memory>

#include "engine/data/Application.h"
#include "engine/scene/Instantiation.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "fuzz/FuzzInput.h"
#include "persistence/DataFactory.h"
#include "persistence/Vaultiq.h"

namespace {

/// A saved component with a field of each type the records read back.
class FuzzCrate : public engine::Behaviour {
public:
    int A = 0;
    float B = 0;
    std::string D;
    bool E = false;
    engine::Vector3 V;
    engine::Vector2 W;
};

std::unique_ptr<engine::GameObject>& Pattern() {
    static std::unique_ptr<engine::GameObject> pattern;
    return pattern;
}

}  // namespace

using engine::Behaviour;
ROLVEX_REFLECT(FuzzCrate, Behaviour, A, B, D, E, V, W);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rolvex_fuzz::Quiet();
    engine::Application::SetPersistentDataPath(rolvex_fuzz::Scratch());
    engine::Application::SetDataPath(rolvex_fuzz::Scratch() + "/app");
    engine::GameObject* live = engine::GameObject::Create("Crate");
    live->SetTag("Loot");
    live->AddComponent<FuzzCrate>();
    Pattern() = engine::Instantiation::MakeTemplate(*live);
    engine::Object::DestroyImmediate(live);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const std::string& file : {input, DataFactory::Encrypt(input)}) {
        // A damaged file is copied aside; a fresh folder keeps the copies from piling up.
        std::filesystem::remove_all(rolvex_fuzz::Scratch() + "/Saves");
        rolvex_fuzz::WriteInput("Saves/DefaultWorld.vaultiq",
                                reinterpret_cast<const uint8_t*>(file.data()), file.size());
        Vaultiq::SetPatterns({Pattern().get()});
        Vaultiq::SetAllowedComponents({"FuzzCrate"});
        Vaultiq::Load();
        engine::Runtime::Get().Step(0.02f);
        engine::Runtime::Get().Reset();
    }
    return 0;
}
