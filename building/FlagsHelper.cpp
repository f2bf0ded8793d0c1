/*
 * Tests building flags and layer masks with a bitwise AND.
 */
#include "building/FlagsHelper.h"

bool FlagsHelper::IsBitSet(BuildingType values, BuildingType value) {
    return (static_cast<int>(values) & static_cast<int>(value)) != 0;
}

bool FlagsHelper::IsBitSet(PlacingRestrictionType values, PlacingRestrictionType value) {
    return (static_cast<int>(values) & static_cast<int>(value)) != 0;
}

// Masking to five bits and shifting an unsigned 1 keep the shift defined for every layer; layer 33
// tests bit 1.
bool FlagsHelper::isInsideMask(int layer, int mask) {
    return (static_cast<unsigned>(mask) & (1u << (static_cast<unsigned>(layer) & 31u))) != 0;
}
