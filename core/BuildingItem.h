#pragma once

#include <vector>

#include "core/UsableItem.h"

/// Opens the build tool on a part category, or is the demolition tool.
class BuildingItem : public UsableItem {
public:
    /// The build tool's part category.
    int buildingSlot = 0;
    bool isTool = false;
    /// Part ids within the category; the first is placed first.
    std::vector<int> ids;
};
