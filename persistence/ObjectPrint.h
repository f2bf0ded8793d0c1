#pragma once

#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

/// One saved field of a component as the snapshot caught it: its name, its type's
/// short name ("Int32", "Single", ...) and its value's text form.
struct FieldPrint {
    std::string Name;
    std::string Type;
    std::string Value;
};

/// One component of a snapshot: its type's short name and, for the types whose fields
/// the world state keeps, every field's value at the time of the snapshot.
struct ComponentPrint {
    std::string Name;
    std::vector<FieldPrint> Fields;
};

/// The snapshot of one tagged object, taken on the main thread. The save thread reads
/// only the copied values, never the object.
struct ObjectPrint {
    engine::Ref<engine::GameObject> GO;
    std::string Tag;
    std::string Name;
    /// World position.
    engine::Vector3 Position;
    /// Local rotation as Euler angles in degrees, each from 0 up to 360.
    engine::Vector3 Rotation;
    engine::Vector3 Scale = engine::Vector3::one;
    /// Every component of the object, in the object's order.
    std::vector<ComponentPrint> Components;
};

/// Which fields of a component type the records of a tag hold.
struct MapField {
    std::string Name;
    /// The field type's short name.
    std::string Type;
};

struct MapComponent {
    /// The component type's short name.
    std::string Name;
    std::vector<MapField> Fields;
};

/// What the records of one tag hold, decided by the tag's first object.
struct ObjectMap {
    std::string Tag;
    std::vector<MapComponent> Components;
};
