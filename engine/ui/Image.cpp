/*
 * Registers the image type and its enums for reflection by name, and keeps the fill amount within
 * 0..1.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

namespace engine {

static const bool imageEnums =
    ReflectEnum<Image::Type>("ImageType", {{"Simple", Image::Type::Simple},
                                           {"Sliced", Image::Type::Sliced},
                                           {"Tiled", Image::Type::Tiled},
                                           {"Filled", Image::Type::Filled}}) &&
    ReflectEnum<Image::FillMethod>("FillMethod", {{"Horizontal", Image::FillMethod::Horizontal},
                                                  {"Vertical", Image::FillMethod::Vertical},
                                                  {"Radial90", Image::FillMethod::Radial90},
                                                  {"Radial180", Image::FillMethod::Radial180},
                                                  {"Radial360", Image::FillMethod::Radial360}});
// fillAmount goes in as a property rather than a field, so a value set through reflection passes
// through SetFillAmount and its clamp.
static const auto imageType =
    Reflect<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);

// 1.7 is stored as 1 and -0.2 as 0. NaN is tested first because it compares false with both
// bounds, so a clamp built on comparisons could let it through.
void Image::SetFillAmount(float value) {
    fillAmount_ = std::isnan(value) ? 0.0f : Math::Clamp01(value);
}

}  // namespace engine
