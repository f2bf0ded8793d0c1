#include "engine/render/Texture.h"

#include <algorithm>

namespace engine {

void Texture::SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax) {
    globalAnisoMin_ = std::clamp(forcedMin, 0, 16);
    globalAnisoMax_ = std::clamp(globalMax, 0, 16);
}

}  // namespace engine
