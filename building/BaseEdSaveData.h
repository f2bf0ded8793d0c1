#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"

class BaseBuilding;
class BaseBuildingGroup;
namespace engine {
class GameObject;
}

// The records of the building save file.
namespace Edifex::Core::Saving {

/// A position as the file keeps it.
struct SerializeableVector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    SerializeableVector3() = default;
    SerializeableVector3(const engine::Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    operator engine::Vector3() const { return {x, y, z}; }

    friend bool operator==(const SerializeableVector3&, const SerializeableVector3&) = default;
};

/// A rotation as the file keeps it; the four numbers are taken over as they are.
struct SerializeableQuaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    SerializeableQuaternion() = default;
    SerializeableQuaternion(const engine::Quaternion& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    operator engine::Quaternion() const { return {x, y, z, w}; }

    friend bool operator==(const SerializeableQuaternion&,
                           const SerializeableQuaternion&) = default;
};

/// One placed building.
class BuildingSaveData {
public:
    /// Raised each time a record is made while saving.
    static inline engine::Event<BuildingSaveData*> OnBuildingSavingEvent;

    SerializeableVector3 pos;
    SerializeableQuaternion rot;
    int32_t health = 0;
    /// Number of the building's template in the part-template table.
    int32_t prefabID = 0;
    /// The building's own number.
    int32_t uniqueID = 0;
    /// Number of the building it stands on; -1 for none.
    int32_t placedOnUID = -1;

    friend bool operator==(const BuildingSaveData&, const BuildingSaveData&) = default;
};

/// Base of every record of the file.
class BaseEdSaveData {
public:
    virtual ~BaseEdSaveData() = default;

    /// Written as empty text; never read.
    std::string GUID;

    /// Rebuilds what the record describes.
    virtual void Load(BaseEdSaveData* data);
    /// Records are saved in ascending priority.
    virtual int priority() const { return 100; }
};

/// One building group and its buildings, supports before what stands on them.
class BuildingGroupSaveData : public BaseEdSaveData {
public:
    /// When set, gets the object of the first building loaded from each group record
    /// (null when that building couldn't be made).
    static inline std::function<void(engine::GameObject*)> initialBuildingAction;
    /// Raised for every building loaded.
    static inline engine::Event<BaseBuilding*> OnBuildingLoadedEvent;

    std::vector<BuildingSaveData> buildingsData;
    /// The group made while this record loads; not saved.
    engine::Ref<BaseBuildingGroup> instanceGroup;

    /// Loads every building in order; the argument is not used.
    void Load(BaseEdSaveData* data) override;
    /// Makes the building from its template, into this record's group, on its
    /// support; null when the record's template number is unknown or its template
    /// has no building part.
    engine::GameObject* LoadSpecificData(const BuildingSaveData& record);
    static void CallOnLoad(BaseBuilding* building);
};

/// Clears the records' static hooks (the runtime's reset).
void ResetSaveDataHooks();

}  // namespace Edifex::Core::Saving
