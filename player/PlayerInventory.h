#pragma once

#include "core/Inventory.h"

class Player;

/// The local player's bag.
class PlayerInventory : public Inventory {
public:
    /// The player component on this object, found at start; the usable items read
    /// their category cooldowns from it.
    engine::Ref<Player> pL;

protected:
    void Start() override;
};
