#pragma once

#include <string>
#include <vector>

#include "building/BaseCondition.h"

namespace engine {
class BoxCollider;
class Collider;
class Rigidbody;
}  // namespace engine

/// Holds while nothing solid overlaps the part's trigger box. Active only while the
/// part is a preview.
class CheckForCollisionCondition : public BaseCondition {
public:
    /// The trigger box; found or added at creation.
    engine::Ref<engine::BoxCollider> collider;
    /// Kinematic body that lets the trigger meet static colliders; found or added.
    engine::Ref<engine::Rigidbody> rigid;
    /// Objects with these tags never block.
    std::vector<std::string> allowedTags;
    /// What overlaps the trigger now.
    std::vector<engine::Ref<engine::Collider>> collisions;

    bool DisableOnPlace() const override { return true; }
    bool CheckCondition() override;

    /// Ignored when listed, disabled, allowed by tag, the part's own root, or a trigger.
    void AddCollider(engine::Collider* other);
    void RemoveCollider(engine::Collider* other);
    /// Drops colliders that are gone, disabled or allowed by tag.
    void RemoveNullReferences();

protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    bool Allowed(const engine::Collider& other) const;
};
