#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {

/// Overrides the sizes a layout group reads from an element. A negative value leaves
/// that size to the element's content (text, nested groups); the numbers are canvas
/// units, flexible sizes relative weights of the space left over.
class LayoutElement : public Behaviour {
public:
    /// The element is placed by nobody; its group skips it.
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;
};

}  // namespace engine
