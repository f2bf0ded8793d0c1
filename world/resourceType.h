#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

/// What a resource node yields.
enum class BuildingType1 {
    Wood = 0,
    Stone = 1,
    CopperOre = 2,
    IronOre = 3,
    GoldOre = 4,
    SilverOre = 5,
    PlatinumOre = 6,
    Diamond = 7,
    SteelOre = 8,
    Linen = 9,
    Bone = 10,
    Flower = 11,
    Root = 12,
    Sapphire = 13,
    Amethyst = 14,
    Emerald = 15,
    Ruby = 16,
    Citrine = 17,
    Topaz = 18,
    Ash = 19,
    Mushroom = 20,
    CopperIngot = 21,
    IronIngot = 22,
    GoldIngot = 23,
    SilverIngot = 24,
    PlatinumIngot = 25,
    SteelIngot = 26,
};

/// Marks a resource node with its kind.
class resourceType : public engine::Behaviour {
public:
    BuildingType1 resourcetype = BuildingType1::Wood;

    /// A point within ±0.5 m of the node in x and z, 0.4 m above it.
    engine::Vector3 getrndpos() const;
};
