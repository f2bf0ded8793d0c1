#include "engine/render/Light.h"
#include "engine/scene/Reflection.h"

namespace engine {

ROLVEX_REFLECT_ENUM(LightType, Spot, Directional, Point, Area);
ROLVEX_REFLECT_ENUM(LightShadows, None, Hard, Soft);
ROLVEX_REFLECT_ENUM(LightRenderMode, Auto, ForcePixel, ForceVertex);
ROLVEX_REFLECT(Light, Behaviour, type, color, intensity, range, spotAngle, shadows, shadowStrength,
               bounceIntensity, cullingMask, renderMode);

void Light::OnCopied(const Component& source) {
    const auto& s = static_cast<const Light&>(source);
    type = s.type;
    color = s.color;
    intensity = s.intensity;
    range = s.range;
    spotAngle = s.spotAngle;
    shadows = s.shadows;
    shadowStrength = s.shadowStrength;
    bounceIntensity = s.bounceIntensity;
    cullingMask = s.cullingMask;
    renderMode = s.renderMode;
}

}  // namespace engine
