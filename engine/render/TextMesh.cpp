/*
 * Registers the label's text, colour and sizes for reflection.
 */
#include "engine/render/TextMesh.h"

#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT(TextMesh, SwitchableComponent, text, color, fontSize, characterSize);

}  // namespace engine
