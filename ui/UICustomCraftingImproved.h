#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"

namespace engine {
class Slider;
}  // namespace engine

class UIStorageSlot;

/// The furnace window: the open furnace's ingredient, fuel and result slots, whether
/// it burns, and how far the current bake has come; refreshed every frame.
class UICustomCraftingImproved : public engine::Behaviour {
public:
    /// Shown while a furnace is open.
    engine::Ref<engine::GameObject> panel;
    /// 0..1.
    engine::Ref<engine::Slider> progressSlider;
    /// Shown while the furnace burns.
    engine::Ref<engine::GameObject> workingObject;
    /// One widget per slot of the furnace's ranges, in index order.
    std::vector<engine::Ref<UIStorageSlot>> ingredients;
    std::vector<engine::Ref<UIStorageSlot>> fuels;
    std::vector<engine::Ref<UIStorageSlot>> results;
    engine::Ref<engine::GameObject> player;

protected:
    void Update() override;
};
