/*
 * Computes a canvas scale factor from the screen size and writes it into the canvas on the same
 * object, if there is one.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"

namespace engine {

static const bool scalerEnums = ReflectEnum<CanvasScaler::ScaleMode>(
    "ScaleMode", {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                  {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}});
ROLVEX_REFLECT(CanvasScaler, Behaviour, uiScaleMode, scaleFactor, referenceResolution,
               matchWidthOrHeight);

float CanvasScaler::FactorFor(const Vector2& screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 ||
        screen.y <= 0) {
        return 1;
    }
    // Blending the logarithms keeps a half-way match fair between the two ratios.
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    // With a reference of 800x600 and a match of 0.5, a 1600x300 screen gives logarithms 1 and -1,
    // which blend to 0 and a factor of 1; averaging the ratios 2 and 0.5 would give 1.25.
    return std::exp2(Math::Lerp(w, h, matchWidthOrHeight));
}

void CanvasScaler::Apply() {
    if (Canvas* c = GetComponent<Canvas>()) c->scaleFactor = FactorFor(Canvas::ScreenSize());
}

}  // namespace engine
