/*
 * Clamps the two process-wide anisotropy limits to 0..16 each, and puts them back to 1 and 16 on a
 * runtime reset.
 */
#include "engine/render/Texture.h"

#include "engine/scene/Runtime.h"

#include <algorithm>

namespace engine {

void Texture::SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax) {
    globalAnisoMin_ = std::clamp(forcedMin, 0, 16);
    globalAnisoMax_ = std::clamp(globalMax, 0, 16);
}

namespace {
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("Texture", [] { Texture::SetGlobalAnisotropicFilteringLimits(1, 16); });
}  // namespace

}  // namespace engine
