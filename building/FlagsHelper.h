#pragma once

#include "building/BuildingTypes.h"

/// Bit tests of the building flags and of layer masks.
class FlagsHelper {
public:
    /// The two share at least one bit.
    static bool IsBitSet(BuildingType values, BuildingType value);
    static bool IsBitSet(PlacingRestrictionType values, PlacingRestrictionType value);
    /// The mask holds the bit of the layer's low five bits (an unknown layer, -1, is bit 31).
    static bool isInsideMask(int layer, int mask);
};
