/*
 * Gives each world-state test its own data folder and helpers for building the objects it saves
 * and restores. SetUp points both engine data paths at the folder, and TearDown resets them once a
 * running save has ended. A test makes patterns with Template, places live copies with Spawn and
 * registers the patterns with UsePatterns before saving; WorldText and Tagged then show what
 * reached the file and the scene.
 */
#include "persistence/tests/WorldStateFixture.h"

#include <unistd.h>

#include <atomic>

#include "engine/data/Application.h"
#include "engine/io/File.h"
#include "engine/scene/Instantiation.h"
#include "engine/scene/Reflect.h"
#include "persistence/DataFactory.h"
#include "persistence/Vaultiq.h"

using namespace engine;

ROLVEX_REFLECT(Crate, Behaviour, A, B, C, D, E, V, W, link);
ROLVEX_REFLECT(Marker, Behaviour);
ROLVEX_REFLECT(Ballast, Behaviour, weight, anchor);

void WorldStateTest::SetUp() {
    static std::atomic<int> counter = 0;
    // The process id separates test runs going on at once, and the counter separates tests within
    // one process.
    dir = std::filesystem::temp_directory_path() /
          ("rolvex-worldstate-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "app");
    Application::SetPersistentDataPath(dir.string());
    Application::SetDataPath((dir / "app").string());
}

void WorldStateTest::TearDown() {
    // A save still running would go on using the folder and paths that the next lines take away.
    Vaultiq::WaitForSave();
    Application::SetPersistentDataPath("");
    Application::SetDataPath("");
    // The error_code overload reports a failed removal here instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

GameObject* WorldStateTest::Template(const std::string& tag,
                                     const std::function<void(GameObject&)>& build) {
    GameObject* live = GameObject::Create(tag + "Template");
    live->SetTag(tag);
    if (build) {
        build(*live);
    } else {
        live->AddComponent<Crate>();
    }
    templates_.push_back(Instantiation::MakeTemplate(*live));
    // The live original carries the tag too, so it has to go at once or Tagged would count it.
    Object::DestroyImmediate(live);
    // The vector may move its unique_ptrs as it grows, but the objects stay put, so pointers
    // returned earlier remain valid.
    return templates_.back().get();
}

GameObject* WorldStateTest::Spawn(GameObject* pattern, const std::string& name,
                                  const Vector3& position) {
    GameObject* go = Object::Instantiate(pattern);
    go->SetName(name);
    go->transform()->SetPosition(position);
    return go;
}

void WorldStateTest::UsePatterns(const std::vector<GameObject*>& patterns,
                                 std::vector<std::string> allowed) {
    std::vector<Ref<GameObject>> refs(patterns.begin(), patterns.end());
    Vaultiq::SetPatterns(refs);
    Vaultiq::SetAllowedComponents(allowed);
}

std::string WorldStateTest::WorldFile() const {
    return (dir / "Saves" / "DefaultWorld.vaultiq").string();
}

std::string WorldStateTest::WorldText() const {
    const auto text = File::ReadAllText(WorldFile());
    if (!text) return "<no file>";
    return DataFactory::Decrypt(*text).value_or("<does not decode>");
}

std::vector<GameObject*> WorldStateTest::Tagged(const std::string& tag) const {
    return GameObject::FindGameObjectsWithTag(tag);
}
