#pragma once

#include "engine/scene/Behaviour.h"

class PlayerInventory;

/// A resource giver: yields its `resourcer` drop near the player. Building parts
/// carry one too (their item comes back when placement is cancelled), and the camera
/// carries one for the bow's crosshair.
class resourceDrop : public engine::Behaviour {
public:
    /// The bow's crosshair, shown and hidden on the camera's instance.
    engine::Ref<engine::GameObject> crossHair;
    /// Template carrying an ItemDrop: what the giver yields.
    engine::Ref<engine::GameObject> resourcer;
    /// The building part holds a storage that stays off while the part is placed.
    bool isStorage = false;
    /// The player's bag, cached.
    engine::Ref<PlayerInventory> pI;

    /// Yields the `resourcer` drop 0.5 m above a reachable point near the player.
    void OnDeath2();
    /// One unit of the `resourcer`'s item straight into the player's bag; with a full
    /// bag it lies beside the player instead.
    void addtoBackPack();

protected:
    void DeclareMessages(engine::MessageTable& t) const override;
};
