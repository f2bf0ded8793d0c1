/*
 * Looks up building prefabs by number, type or object in a list loaded from an asset on first use,
 * and edits that list. Lookups run front to back, so the first match wins when several entries
 * fit. New numbers come from ReturnUID, and UpdateIdsStash copies the numbers held by the prefabs
 * back into the list.
 */
#include "building/PrefabDB.h"

#include <algorithm>
#include <limits>

#include "building/BaseBuilding.h"
#include "engine/data/Resources.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(PrefabData, void, ID, go);
ROLVEX_REFLECT(PrefabDB, DataAsset, prefabs);

namespace {
Ref<PrefabDB>& loaded() {
    static Ref<PrefabDB> db;
    return db;
}
}  // namespace

PrefabDB* PrefabDB::instance() {
    if (!loaded()) loaded() = Resources::Load<PrefabDB>("EdifexPrefabsDatabase");
    return loaded().get();
}

void PrefabDB::Reset() {
    loaded().Reset();
}

// Null can mean that the number is unknown or that its entry has no object.
GameObject* PrefabDB::GetGO(int id) const {
    for (const auto& p : prefabs) {
        if (p.ID == id) return p.go.get();
    }
    return nullptr;
}

GameObject* PrefabDB::GetGO(BuildingType type) const {
    for (const auto& p : prefabs) {
        if (!p.go) continue;
        if (const auto* b = p.go->GetComponent<BaseBuilding>(); b && b->buildingType == type)
            return p.go.get();
    }
    return nullptr;
}

// Entries without an object are included, so the result can hold nulls.
std::vector<GameObject*> PrefabDB::GetGOs(int id) const {
    std::vector<GameObject*> out;
    for (const auto& p : prefabs) {
        if (p.ID == id) out.push_back(p.go.get());
    }
    return out;
}

// The result points into the prefabs vector; adding or removing an entry can leave it dangling.
const PrefabData* PrefabDB::GetAsset(const GameObject* go) const {
    for (const auto& p : prefabs) {
        if (p.go == go) return &p;
    }
    return nullptr;
}

int PrefabDB::ReturnUID() const {
    // Numbers freed by removals come back before larger ones.
    std::vector<int> taken;
    for (const auto& p : prefabs) {
        if (p.ID >= 1) taken.push_back(p.ID);
    }
    std::sort(taken.begin(), taken.end());
    // The smallest free number from 1 up: 1, 2 and 4 taken gives 3. Duplicates such as 1, 1, 2 do
    // no harm, because a number below the candidate is passed over.
    int candidate = 1;
    for (int id : taken) {
        if (id > candidate) break;
        if (id == candidate) ++candidate;
    }
    return candidate <= std::numeric_limits<int>::max() - 1 ? candidate : -1;
}

void PrefabDB::AddToDB(GameObject* go, int id) {
    // An object already listed keeps its entry and its old number.
    if (GetAsset(go)) return;
    prefabs.push_back({id, Ref<GameObject>(go)});
}

int PrefabDB::AddToDB(GameObject* go) {
    const int id = ReturnUID();
    AddToDB(go, id);
    return id;
}

void PrefabDB::RemoveFromDB(const GameObject* go) {
    auto it = std::find_if(prefabs.begin(), prefabs.end(),
                           [go](const PrefabData& p) { return p.go == go; });
    if (it != prefabs.end()) prefabs.erase(it);
}

void PrefabDB::UpdateIdsStash() {
    for (auto& p : prefabs) {
        if (!p.go) continue;
        // An entry whose prefab has no BaseBuilding keeps the number it has.
        if (const auto* b = p.go->GetComponent<BaseBuilding>()) p.ID = b->prefabID;
    }
}
