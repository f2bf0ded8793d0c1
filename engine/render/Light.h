#pragma once

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/LayerMask.h"

namespace engine {

enum class LightType { Spot, Directional, Point, Area };
enum class LightShadows { None, Hard, Soft };
enum class LightRenderMode { Auto, ForcePixel, ForceVertex };

/// A light source. Directional lights shine along their transform's forward.
class Light : public SwitchableComponent {
public:
    LightType type = LightType::Point;
    Color color = Color::white;
    float intensity = 1;
    /// World units; point and spot lights only.
    float range = 10;
    /// Degrees, full cone; spot lights only.
    float spotAngle = 30;
    LightShadows shadows = LightShadows::None;
    /// 0..1.
    float shadowStrength = 1;
    float bounceIntensity = 1;
    LayerMask cullingMask = LayerMask::kAll;
    LightRenderMode renderMode = LightRenderMode::Auto;
};

}  // namespace engine
