/*
 * Registers the light component's ten fields and its three enums for reflection; no lighting is
 * computed here.
 */
#include "engine/render/Light.h"
#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT_ENUM(LightType, Spot, Directional, Point, Area);
ROLVEX_REFLECT_ENUM(LightShadows, None, Hard, Soft);
ROLVEX_REFLECT_ENUM(LightRenderMode, Auto, ForcePixel, ForceVertex);
ROLVEX_REFLECT(Light, SwitchableComponent, type, color, intensity, range, spotAngle, shadows,
               shadowStrength, bounceIntensity, cullingMask, renderMode);

}  // namespace engine
