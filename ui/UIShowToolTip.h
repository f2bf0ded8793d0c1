#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

/// A slot widget's tooltip: its text and which slot of which kind it stands for. So
/// far the windows fill it; showing it and its action menu come with the tooltips.
class UIShowToolTip : public engine::Behaviour {
public:
    std::string text;
    /// The slot's kind: "furnace", "storage", "inventory", …
    std::string where;
    /// The slot number within its kind's container.
    int slotID = -1;
    /// The popup is up.
    bool visible = false;

    bool IsVisible() const { return visible && enabled(); }

    /// A bag slot's tooltip opened while a rune spell waits for its target: marks
    /// the rune in the slot with the player's position, or opens a pair of gates to
    /// its mark with the player's own OpenGate. Either way the spell ends and the
    /// tooltip closes.
    void gateInteraction();
};
