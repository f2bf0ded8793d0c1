#pragma once

#include "engine/scene/Behaviour.h"

/// On an anvil: a double tap from closer than 3 m opens the anvil crafting window
/// for this anvil.
class OpenCrafting : public engine::Behaviour {
public:
    bool isOver = false;
    /// Taps counted, and the game time of the first of a pair.
    float clicked = 0;
    float clicktime = 0;
    /// Longest seconds between the two taps of a double tap.
    float clickdelay = 0.5f;

    /// Counts this tap; true when it completes a double tap.
    bool DoubleClick();

protected:
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnMouseUp() override;
};
