#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class UIDragAndDropable;
class UIShowToolTip;

/// The parts of a container slot widget that its window fills.
class UIStorageSlot : public engine::Behaviour {
public:
    engine::Ref<UIShowToolTip> tooltip;
    engine::Ref<UIDragAndDropable> dragAndDropable;
    engine::Ref<engine::Image> image;
    /// Shown for amounts above 1.
    engine::Ref<engine::GameObject> amountOverlay;
    engine::Ref<engine::Text> amountText;
};
