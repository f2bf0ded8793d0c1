#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

class Health;
class PlayerMovement;

/// A creature of the world; the player and creatures are the only fighters that take
/// status effects. While it is the player's target it keeps the heads-up display's
/// enemy panel up to date.
class Monster : public engine::Behaviour {
public:
    /// The creature's hit points; taken from the same object when unset.
    engine::Ref<Health> health;
    /// The creature's generated personal name with its " : ", or empty.
    std::string nameOf;
    /// The player's health and movement, cached at first use.
    engine::Ref<Health> pHealth;
    engine::Ref<PlayerMovement> playa;

    /// While this creature is the player's target: its names and health into the
    /// enemy panel's text and slider; a dead target is let go.
    void UpdateTarget();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};
