#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class Camera;

/// A lookup-table colour grading on a camera: the picture is recoloured through
/// `lookupTable` and its contrast shifted by `contrast`. Several may sit on one
/// camera; the enabled ones apply, in component order. The render model only
/// records them; the window's drawing reads them.
class ColourGrading : public SwitchableComponent {
public:
    /// Resource path of the lookup-table texture (relative to Resources/, no extension).
    std::string lookupTable;
    /// Added to the picture's contrast; 0 leaves it as the table makes it.
    float contrast = 0;

    /// The enabled gradings on the camera's object, in component order.
    static std::vector<ColourGrading*> Active(const Camera& camera);
};

}  // namespace engine
