#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"

namespace engine {

class Scene;

/// The object records of scene and template files. One record:
///
///   {"id": 1, "name": "Door", "tag": "Untagged", "layer": 0 or "Water",
///    "active": true, "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
///    "components": [{"type": "Door", "id": 7, "fields": {"speed": 2,
///                                                        "frame": {"id": 2},
///                                                        "icon": "Sprites/Door"}}],
///    "children": [ ...records... ]}
///
/// Every key but "name" may be left out (defaults: untagged, layer 0, active, origin,
/// no turn, unit scale). position/rotation/scale are local to the parent; rotation is
/// Euler degrees. Every object has a Transform: a "Transform" entry only sets its
/// fields; a Transform subclass entry replaces it. "id" is any whole number unique in
/// the file; references to objects and components of the same file are {"id": N}
/// (an object id given where a component is wanted picks that object's first
/// component of the wanted type); asset references are Resources-relative paths.
///
/// Fields are applied after every object of the file exists, so references may point
/// forwards; creation hooks run after that. Bad data — an unknown component type, a
/// field that doesn't exist or doesn't fit, a dangling id — is logged with the file
/// and the object, and skipped; the rest still loads.
class ObjectFile {
public:
    /// Makes live objects from a list of records, roots in `scene` (the active scene
    /// when null), then runs their creation hooks. Returns the roots made.
    static std::vector<GameObject*> ReadLive(const nlohmann::json& records, Scene* scene,
                                             const std::string& source);

    /// Makes a template from one record. `onRootMade` runs once the root exists and
    /// before any field is read, so that a loader can cache it and let assets that
    /// refer back to this template find it. Null (logged) when the record is unusable.
    static std::unique_ptr<GameObject> ReadTemplate(
        const nlohmann::json& record, const std::string& source,
        const std::function<void(GameObject&)>& onRootMade = {});

    /// Records of these trees, ids assigned in order; references to objects outside
    /// the trees are written as asset paths when they are assets, else as null.
    static nlohmann::json Write(const std::vector<const GameObject*>& roots);
};

}  // namespace engine
