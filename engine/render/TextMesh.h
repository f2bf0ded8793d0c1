#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace engine {

/// A text label placed in the world (floating damage numbers, name plates).
class TextMesh : public SwitchableComponent {
public:
    std::string text;
    Color color = Color::white;
    int fontSize = 0;
    /// World units per point of font size.
    float characterSize = 1.0f;
};

}  // namespace engine
