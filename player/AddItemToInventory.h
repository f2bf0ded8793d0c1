#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"

class ScriptableItem;
class Storage;

/// Fills a chest once with a full stack of each listed item, slot by slot from 0.
class AddItemToInventory : public engine::Behaviour {
public:
    engine::Ref<Storage> inventoryToAddItem;
    std::vector<engine::Ref<ScriptableItem>> itemData;
    /// Set once the chest was filled; nothing fills it again.
    bool generated = false;

protected:
    void Start() override;
    /// A chest that has not made its slots yet (it starts later) is filled once it has.
    void Update() override;

private:
    void Fill();
};
