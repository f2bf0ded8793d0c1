#pragma once

#include "building/IEdPhysicsIgnored.h"
#include "engine/scene/Behaviour.h"

class BaseBuilding;

/// A placement condition on a child object of a building part: the part may be placed
/// only while every condition holds. Not made by itself; the kinds derive from it.
class BaseCondition : public engine::Behaviour, public IEdPhysicsIgnored {
public:
    /// The part the condition judges.
    engine::Ref<BaseBuilding> rootBuilding;

    /// The condition's object is active only while its part is a preview.
    virtual bool DisableOnPlace() const { return false; }
    /// The socket line-of-sight test passes over conditions.
    bool ignore() const override { return true; }
    virtual bool CheckCondition() { return true; }
    /// Orders blueprint packing (after the building and its sockets).
    int priority() const { return 3; }
    engine::Transform* GetTransform() const { return transform(); }

protected:
    BaseCondition() = default;
    void Awake() override;
};
