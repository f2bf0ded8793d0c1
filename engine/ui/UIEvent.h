#pragma once

#include <string>

#include "engine/math/Vector2.h"
#include "engine/scene/PersistentEvent.h"

namespace engine {

// The widgets' listener lists: calls wired in scene data run first, then the ones
// the game adds with AddListener (RemoveAllListeners drops only those).
using ButtonClickedEvent = PersistentEvent<>;
using ToggleEvent = PersistentEvent<bool>;
using SliderEvent = PersistentEvent<float>;
using DropdownEvent = PersistentEvent<int>;
using StringEvent = PersistentEvent<const std::string&>;
using ScrollRectEvent = PersistentEvent<Vector2>;

}  // namespace engine
