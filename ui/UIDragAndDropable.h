#pragma once

#include "engine/scene/Behaviour.h"

/// A slot widget's drag component. Its object's name is the slot index and its
/// object's tag the slot kind that the drag messages carry; only a draggable widget
/// starts a drag.
class UIDragAndDropable : public engine::Behaviour {
public:
    bool dragable = true;
};
