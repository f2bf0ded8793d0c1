#pragma once

#include <vector>

#include "core/ScriptableItem.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class Animator;
}

/// A merchant's wares, beside its NpcDialogue; prices are the items' own.
class NpcTrading : public engine::Behaviour {
public:
    /// Not read by the trade itself.
    engine::Ref<engine::Animator> ani;
    std::vector<engine::Ref<ScriptableItem>> saleItems;
};
