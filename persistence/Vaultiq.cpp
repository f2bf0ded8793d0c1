// The world-state save thread and the restore.
#include "persistence/Vaultiq.h"

#include <algorithm>
#include <map>

#include "engine/base/Debug.h"
#include "engine/jobs/BackgroundThread.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "persistence/DataFactory.h"
#include "persistence/LoadingInteraction.h"
#include "persistence/WorldStateFields.h"

using namespace engine;

namespace {

const std::string kKeyPrefix = "Vaultiq_";

engine::BackgroundThread& SavingThread() {
    static engine::BackgroundThread thread;
    return thread;
}

void DestroyTagged(const std::string& tag) {
    if (tag.empty()) return;
    for (GameObject* go : GameObject::FindGameObjectsWithTag(tag)) {
        if (Runtime::Get().DestroyDue(go)) continue;
        Object::Destroy(go);
    }
}

bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

/// Everything the save thread needs of one object, copied now: the thread must not
/// touch live objects, which the game goes on changing.
ObjectPrint Snapshot(GameObject& go, const std::vector<std::string>& allowed) {
    Transform* t = go.transform();
    ObjectPrint print{
        &go, go.tag(), go.name(), t->position(), t->localEulerAngles(), t->localScale(), {}};
    for (Component* component : go.GetComponents<Component>()) {
        const TypeInfo* type = Reflection::TypeOf(*component);
        if (!type) continue;
        ComponentPrint entry{type->name(), {}};
        if (Contains(allowed, type->name())) {
            for (const FieldInfo* field : SavedFields(*type)) {
                entry.Fields.push_back({field->name(), field->typeName(),
                                        field->ToText(field->owner().Cast(*component))});
            }
        }
        print.Components.push_back(std::move(entry));
    }
    return print;
}

[[maybe_unused]] const bool resetHook = Runtime::AddResetHook("Vaultiq", [] { Vaultiq::Reset(); });

}  // namespace

void Vaultiq::SetPatterns(const std::vector<Ref<GameObject>>& objects) {
    Patterns = objects;
}

void Vaultiq::SetAllowedComponents(const std::vector<std::string>& names) {
    AllowedComponents = names;
}

void Vaultiq::Save() {
    // Only the newest snapshot is written: the running save stops at its next step
    // (it never stops while writing) and is waited for.
    SavingThread().RequestStop();
    SavingThread().Join();
    ThreadInteraction.reset();

    Prints.clear();
    std::vector<std::string> handled;
    for (const Ref<GameObject>& pattern : Patterns) {
        if (!pattern) continue;
        const std::string& tag = pattern->tag();
        if (tag.empty() || Contains(handled, tag)) continue;
        for (GameObject* go : GameObject::FindGameObjectsWithTag(tag)) {
            // Destroyed objects live to the end of the frame; a save in the same frame
            // (a new game saves right after clearing the world) must not write them back.
            if (!Runtime::Get().DestroyDue(go)) Prints.push_back(Snapshot(*go, AllowedComponents));
        }
        handled.push_back(tag);
    }

    // The world is the one current now, whatever the menus choose while the thread runs.
    DataFactory::Init(DataFactory::DataPath, DataFactory::SavesFolder);
    std::string file = DataFactory::GetFilePath(DataFactory::WorldID());
    if (file.empty()) {
        std::string why;
        DataFactory::IsAllowedWorldName(DataFactory::WorldID(), &why);
        Debug::LogError("Save file error: " + why);
        return;
    }
    auto interaction = std::make_shared<SavingInteraction>();
    ThreadInteraction = interaction;
    std::vector<ObjectPrint> prints = Prints;
    for (ObjectPrint& print : prints)
        print.GO.Reset();  // the thread has no business with the objects themselves
    SavingThread().Start([prints = std::move(prints), allowed = AllowedComponents,
                          file = std::move(file), interaction](std::stop_token stop) mutable {
        SavePatternsInThread(std::move(prints), std::move(allowed), std::move(file),
                             std::move(interaction), stop);
    });
}

void Vaultiq::SavePatternsInThread(std::vector<ObjectPrint> prints,
                                   std::vector<std::string> allowed, std::string file,
                                   std::shared_ptr<SavingInteraction> interaction,
                                   const std::stop_token& stop) {
    interaction->SaveState = false;

    // Grouping by tag; each tag's first object decides what its records hold.
    std::vector<std::string> tags;
    std::map<std::string, std::vector<ObjectPrint>> groups;
    std::map<std::string, ObjectMap> maps;
    const size_t n = prints.size();
    for (size_t i = 0; i < n; ++i) {
        if (stop.stop_requested()) return;
        ObjectPrint& print = prints[i];
        if (!groups.count(print.Tag)) tags.push_back(print.Tag);
        if (!maps.count(print.Tag)) maps.emplace(print.Tag, GetObjectMap(print, allowed));
        groups[print.Tag].push_back(std::move(print));
        interaction->Progress = static_cast<float>(i + 1) / static_cast<float>(n);
    }

    // Serialising.
    std::vector<std::pair<std::string, std::string>> texts;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (stop.stop_requested()) return;
        const std::string& tag = tags[i];
        texts.emplace_back(kKeyPrefix + tag, SerializeObjects(groups[tag], maps[tag]));
        interaction->Progress = static_cast<float>(i + 1) / static_cast<float>(tags.size());
    }

    // Storing and writing go together, under the store's lock; a save asked to stop
    // before this point writes nothing.
    auto lock = DataFactory::Lock();
    if (stop.stop_requested()) return;
    for (size_t i = 0; i < texts.size(); ++i) {
        DataFactory::SetString(texts[i].first, std::move(texts[i].second));
        interaction->Progress = static_cast<float>(i + 1) / static_cast<float>(texts.size());
    }
    DataFactory::SaveData(file);
    interaction->SaveState = true;
}

void Vaultiq::deletethem() {
    for (const Ref<GameObject>& pattern : Patterns) {
        if (pattern) DestroyTagged(pattern->tag());
    }
    Save();
}

void Vaultiq::Load() {
    // A restore reads what the last save wrote.
    WaitForSave();
    if (DataFactory::LoadData() == DataFactory::LoadResult::Unreadable) {
        Debug::LogError(
            "World state: the world file was not restored; the scene keeps its objects");
        return;
    }
    for (const Ref<GameObject>& pattern : Patterns) {
        if (pattern) DestroyTagged(pattern->tag());
    }
    if (!Loading) {
        GameObject* go = GameObject::Create("LoadingInteraction");
        Loading = go->AddComponent<LoadingInteraction>();
    }
    Loading->LoadPatterns();
}

void Vaultiq::LoadingInRoutine() {
    for (const Ref<GameObject>& pattern : Patterns) {
        if (!pattern) continue;
        const std::string key = kKeyPrefix + pattern->tag();
        if (!DataFactory::HasKay(key)) continue;
        DestroyTagged(pattern->tag());
        LoadObjects(key, pattern.get());
        DataFactory::DeleteKey(key);
    }
}

void Vaultiq::Delete() {
    DataFactory::Delete();
}

bool Vaultiq::isSaving() {
    return SavingThread().IsAlive();
}

float Vaultiq::SavingProgress() {
    return ThreadInteraction && isSaving() ? ThreadInteraction->Progress.load() : 0.0f;
}

void Vaultiq::WaitForSave() {
    SavingThread().Join();
}

void Vaultiq::Reset() {
    SavingThread().RequestStop();
    SavingThread().Join();
    Patterns.clear();
    AllowedComponents.clear();
    Prints.clear();
    ThreadInteraction.reset();
    Loading.Reset();
}
