#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

/// Everything that flies: arrows, spells, tap-placed spells and meteors. It moves in
/// a straight line, hurts through its caster's combat on contact, and carries the
/// element rules: support projectiles heal or cure, and fire, water and lightning
/// react with each other.
class Projectile : public engine::Behaviour {
public:
    /// Moved each physics step; without one the transform moves.
    engine::Ref<engine::Rigidbody> rigidBody;
    /// Impact effect, spawned once.
    engine::Ref<engine::GameObject> hitParti;
    /// The reaction template of the element rules.
    engine::Ref<engine::GameObject> hitParti2;
    /// Stays where it was placed and is not destroyed on contact.
    bool doesntMove = false;
    bool stuns = false;
    bool sickens = false;
    bool confuses = false;
    bool bleeds = false;
    bool burns = false;
    // Support: heal by `damage`, or cure confusion, sickness, burning or bleeding.
    bool heals = false;
    bool pacifies = false;
    bool purifies = false;
    /// Also the water role of the element rules.
    bool soothes = false;
    bool closeswounds = false;
    // Element roles.
    bool ignites = false;
    bool flammable = false;
    bool eletric = false;
    /// Units per second along `direction`.
    float speed = 1;
    /// Seconds from start until the projectile destroys itself.
    float destroyAfter = 10;
    /// Set at the first contact; stops the movement.
    bool stop = false;
    /// Wind-up handed to the damage routine, seconds.
    float timeToWait = 0;
    /// Percent.
    float statusChance = 0;
    /// The impact effect was spawned.
    bool once = false;
    /// An element reaction happened.
    bool once2 = false;
    /// Whose combat deals the damage; unset at start: the player.
    engine::Ref<engine::GameObject> caster;
    /// A physics step moves speed × step along it, or its own length when shorter.
    engine::Vector3 direction;
    /// Added to the caster's rolled damage; the amount healed.
    int damage = 1;

    /// Heals or cures something.
    bool IsSupport() const;
    void DestroySelf();
    /// Heal or cure the fighter of `co`; true when it did.
    bool checkStatus(engine::Collider* co);
    /// Element reactions with a projectile on `co`; true when one matched.
    bool checkInteract(engine::Collider* co);
    /// A bow looses this arrow: it flies the way it faces.
    void Loosed();

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* co) override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    /// A copy of `reaction` at `at` carrying this projectile's caster and 1.4 × damage.
    void SpawnReaction(const engine::GameObject* reaction, const engine::Transform* at) const;
};
