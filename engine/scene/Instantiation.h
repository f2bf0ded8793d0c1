#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"

namespace engine {

/// Building and copying object trees: the engine side of Object::Instantiate, of
/// templates and of scene files.
///
/// Templates are kept as prototype trees: real objects and components with their
/// field values, marked isTemplate(), in no scene, never active in the hierarchy,
/// never updated and not destroyable. Their components can be read like any other
/// (a data asset's template may be asked for its ItemDrop); Instantiate copies them
/// into live objects. The root owns the rest of its tree; whoever made the root owns
/// it (the resource loader, for templates read from files).
class Instantiation {
public:
    /// Source object or component → its copy, for every one copied.
    using CopyMap = std::unordered_map<const Object*, Object*>;

    /// Copies a tree into the scene (see Object::Instantiate). `position` and
    /// `rotation` (world) may be null to keep the original's pose. `copies`, when
    /// given, receives the source → copy map.
    static GameObject* Clone(const GameObject& original, Transform* parent, bool worldPositionStays,
                             const Vector3* position, const Quaternion* rotation,
                             CopyMap* copies = nullptr);

    /// Copies a live tree (or another template) into a new template.
    static std::unique_ptr<GameObject> MakeTemplate(const GameObject& original);

    /// An empty template root, owned by the caller.
    static std::unique_ptr<GameObject> NewTemplateRoot(std::string name);
    /// An empty template object under `parent` (itself part of a template), owned by
    /// that template's root.
    static GameObject* NewTemplateChild(GameObject& parent, std::string name);

    /// Where copied objects come from (live objects or template objects).
    class Maker;

private:
    static GameObject* CopyTree(const GameObject& source, GameObject* parentCopy, Maker& maker,
                                CopyMap& copies);
    static void Rewire(const CopyMap& copies);
};

}  // namespace engine
