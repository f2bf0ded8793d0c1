/*
 * Registers the building enums and the tint record with the engine's reflection by name. The lists
 * repeat the header's enumerators and fields, so a change to either there has to be carried over
 * here.
 */
#include "building/BuildingTypes.h"

#include "engine/render/Material.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT_ENUM(BuildingType, None, Foundation, Pillar, Wall, Ceiling, Stairs, Props, Door,
                    WallProps, Roof, RoofTries);
ROLVEX_REFLECT_ENUM(PlacingRestrictionType, None, SocketBased, FreelyBased);
ROLVEX_REFLECT_ENUM(Axis, X, Y, Z);
ROLVEX_REFLECT_ENUM(DetectionType, Raycast, Sphere);
ROLVEX_REFLECT_ENUM(SocketPositionAnchor, Right, Left, Forward, ForwardRight, ForwardLeft, Back,
                    BackRight, BackLeft, Up, Down, Center);
ROLVEX_REFLECT(BuildingMaterialData, void, material, color);
