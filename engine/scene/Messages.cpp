/*
 * Finds message handlers by name and throws std::invalid_argument for unsuitable arguments.
 */
#include "engine/scene/Messages.h"

#include <stdexcept>

namespace engine {

const MessageTable::Handler* MessageTable::Find(std::string_view name) const {
    // The map is keyed by std::string, so the view is copied for the lookup.
    auto it = handlers_.find(std::string(name));
    return it == handlers_.end() ? nullptr : &it->second;
}

void MessageTable::WrongArgument(const std::string& name) {
    throw std::invalid_argument("Method " + name +
                                " was called with an argument of the wrong kind");
}

}  // namespace engine
