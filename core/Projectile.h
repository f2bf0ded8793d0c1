#pragma once

#include "engine/scene/Behaviour.h"

/// Something that flies or is placed by a spell and hurts on behalf of its caster.
class Projectile : public engine::Behaviour {
public:
    /// The caster's rolled damage, added to the projectile's own.
    int damage = 0;
    /// Whose combat deals the damage.
    engine::Ref<engine::GameObject> caster;
    /// Placed effects stay where they were put.
    bool doesntMove = false;
};
