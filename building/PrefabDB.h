#pragma once

#include <vector>

#include "building/BuildingTypes.h"
#include "engine/data/DataAsset.h"
#include "engine/scene/GameObject.h"

/// One numbered building template of the part-template table.
struct PrefabData {
    /// Expected to equal the template's BaseBuilding::prefabID.
    int ID = -1;
    engine::Ref<engine::GameObject> go;
};

/// The part-template table "EdifexPrefabsDatabase": the numbered building templates
/// a save file is rebuilt from. Loaded once; there is no fallback.
class PrefabDB : public engine::DataAsset {
public:
    std::vector<PrefabData> prefabs;

    /// The asset, loaded on first use; null when it is missing.
    static PrefabDB* instance();
    /// Forgets the loaded asset (tests and the runtime's reset).
    static void Reset();

    /// Template of the first record numbered `id`; null when there is none.
    engine::GameObject* GetGO(int id) const;
    /// Template of the first record whose BaseBuilding is exactly of this type.
    engine::GameObject* GetGO(BuildingType type) const;
    /// Templates of every record numbered `id`, in list order.
    std::vector<engine::GameObject*> GetGOs(int id) const;
    /// The first record holding the template; null when there is none.
    const PrefabData* GetAsset(const engine::GameObject* go) const;
    bool Contains(int id) const { return GetGO(id) != nullptr; }
    /// The smallest number from 1 up that no record holds; -1 when all are taken.
    int ReturnUID() const;
    /// Appends a record unless one already holds the template.
    void AddToDB(engine::GameObject* go, int id);
    /// AddToDB with ReturnUID(); returns the number used.
    int AddToDB(engine::GameObject* go);
    void RemoveFromDB(const engine::GameObject* go);
    void ResetDB() { prefabs.clear(); }
    /// Gives every record the prefabID of its template's BaseBuilding.
    void UpdateIdsStash();
};
