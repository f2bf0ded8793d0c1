#pragma once

#include "engine/scene/Behaviour.h"

/// On the object tagged "MainPanel": the four panels of the main window.
class panelHolder : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Panel;
    engine::Ref<engine::GameObject> storage;
    engine::Ref<engine::GameObject> npctrade;
    engine::Ref<engine::GameObject> inventory;
};

/// On a window: the transform that goes last among its siblings to bring the window
/// to the front.
class UISetSibling : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> panelRectTransform;
};
