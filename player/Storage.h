#pragma once

#include <cstdint>
#include <string>

#include "core/Inventory.h"

class PlayerInventory;

/// A chest: `size` slots known to the save by a key, opened by a double tap within 3
/// units of the player; when destroyed (not when the game quits) its content is laid
/// out around it.
class Storage : public Inventory {
public:
    int32_t size = 50;
    /// The chest's key in the save; empty: made from the chest's position.
    std::string ourName;
    /// The player's bag, kept for dropping the content.
    engine::Ref<PlayerInventory> pL;
    bool quitting = false;
    bool isOver = false;
    float clicked = 0;
    float clicktime = 0;
    /// Longest seconds between the two taps of a double tap.
    float clickdelay = 0.5f;

    /// True on the second tap within clickdelay.
    bool DoubleClick();
    /// The x, y and z of the position in the general float form, joined.
    std::string PositionKey() const;
    /// Registers under ourName (made from the position when empty) with `size` empty
    /// slots. False, with a warning, when another chest holds the key.
    bool Register(bool warnWhenTaken);
    /// This chest is the one its key maps to.
    bool IsRegistered() const;

protected:
    void Start() override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnMouseUp() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
};

/// Keeps a chest's Storage switched off until something (the build tool placing it)
/// switches it on.
class enableStorage : public engine::Behaviour {
public:
    engine::Ref<Storage> storageObj;

protected:
    void Start() override;
};
