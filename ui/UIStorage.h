#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

class CustomCraftingStorage;
class Storage;

/// The container window: the chest last opened and the open furnace, closed when the
/// player walks more than 3 units away or dies.
class UIStorage : public engine::Behaviour {
public:
    /// The window's instance, set when it wakes.
    static inline engine::Ref<UIStorage> uii;

    /// The chest panel shown while a chest is open.
    engine::Ref<engine::GameObject> panel;
    /// The chest last opened, and where it stands; set by the chest when it opens.
    engine::Ref<Storage> storage;
    engine::Vector3 storageLoc;
    /// The chest window is open.
    bool open = false;
    /// The open furnace's container, or none, and where the furnace stands.
    engine::Ref<CustomCraftingStorage> storage1;
    engine::Vector3 storageLoc1;

    /// Shows the chest panel; the player and its health are looked up each frame.
    void Open();
    void closeFurnace();

protected:
    void Awake() override;
    void Update() override;
};
