#pragma once

#include "engine/math/Color.h"
#include "engine/scene/Object.h"

namespace engine {
class Material;
}

/// Kinds of building part, as flags: a socket or a condition may name several.
enum class BuildingType : int {
    None = 0,
    Foundation = 1,
    Pillar = 2,
    Wall = 4,
    Ceiling = 8,
    Stairs = 16,
    Props = 32,
    Door = 64,
    WallProps = 128,
    Roof = 256,
    RoofTries = 512,
};

/// Ways of attaching a part, as flags.
enum class PlacingRestrictionType : int {
    None = 0,
    SocketBased = 1,
    FreelyBased = 2,
};

constexpr BuildingType operator|(BuildingType a, BuildingType b) {
    return static_cast<BuildingType>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr PlacingRestrictionType operator|(PlacingRestrictionType a, PlacingRestrictionType b) {
    return static_cast<PlacingRestrictionType>(static_cast<int>(a) | static_cast<int>(b));
}

/// The part's own axis for turning it until it fits.
enum class Axis { X = 0, Y = 1, Z = 2 };

/// How a nearby-building or nearby-terrain condition looks.
enum class DetectionType { Raycast = 0, Sphere = 1 };

/// Where around a part's renderers a new socket, condition or snap point goes.
enum class SocketPositionAnchor {
    Right = 0,
    Left = 1,
    Forward = 2,
    ForwardRight = 3,
    ForwardLeft = 4,
    Back = 5,
    BackRight = 6,
    BackLeft = 7,
    Up = 8,
    Down = 9,
    Center = 10,
};

/// A tint: the material it applies to (none: nothing is tinted) and its colour.
struct BuildingMaterialData {
    engine::Ref<engine::Material> material;
    engine::Color color{1, 1, 1, 1};
};
