#pragma once

#include <cstdint>

#include "engine/scene/Behaviour.h"

namespace engine {
class Renderer;
}
class UIHud;

/// Gold lying in the world, picked up by its on-screen button or by a tap.
class GoldDrop : public engine::Behaviour {
public:
    int64_t gold = 0;
    /// The heads-up display, found by its tag at start.
    engine::Ref<UIHud> miniMap;
    engine::Ref<engine::Renderer> rendererr;
    /// Already picked up.
    bool once = false;
    /// The pointer is over the drop's collider.
    bool isOver = false;

protected:
    void Start() override;
    void OnGUI() override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnMouseUpAsButton() override;

private:
    void Pickup();
};
