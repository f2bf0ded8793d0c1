#pragma once

#include "core/UsableItem.h"

/// Feeds the energies when used: health, mana and hunger go up by these amounts.
class PotionItem : public UsableItem {
public:
    int usageHealth = 0;
    int usageMana = 0;
    int usageHunger = 0;

    std::string ToolTip() const override;
};

class FoodItem : public PotionItem {};
