/*
 * Lists the layout override's fields for reflection; the component has no other code.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT(LayoutElement, Behaviour, ignoreLayout, minWidth, minHeight, preferredWidth,
               preferredHeight, flexibleWidth, flexibleHeight);

}  // namespace engine
