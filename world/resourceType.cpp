/*
 * Registers a node's kind and its names for reflection, and picks random points around the node.
 */
#include "world/resourceType.h"

#include "engine/base/Random.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT_ENUM(BuildingType1, Wood, Stone, CopperOre, IronOre, GoldOre, SilverOre, PlatinumOre,
                    Diamond, SteelOre, Linen, Bone, Flower, Root, Sapphire, Amethyst, Emerald, Ruby,
                    Citrine, Topaz, Ash, Mushroom, CopperIngot, IronIngot, GoldIngot, SilverIngot,
                    PlatinumIngot, SteelIngot);
ROLVEX_REFLECT(resourceType, Behaviour, resourcetype);

Vector3 resourceType::getrndpos() const {
    const Vector3 p = transform()->position();
    // Braces evaluate from left to right, so a seeded generator gives the x offset first and the z
    // offset second.
    return {p.x + Random::Range(-0.5f, 0.5f), p.y + 0.4f, p.z + Random::Range(-0.5f, 0.5f)};
}
