#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/TypeInfo.h"

/// The six field types whose values the world-state records read back.
inline bool IsSavedFieldType(std::string_view type) {
    return type == "String" || type == "Boolean" || type == "Single" || type == "Int32" ||
           type == "Vector2" || type == "Vector3";
}

/// The fields of a component type the world state sees: the game's own, base types
/// first. What the engine's component bases register (the enabled switch) belongs to
/// the scene's set-up, not to the world's state.
inline std::vector<const engine::FieldInfo*> SavedFields(const engine::TypeInfo& type) {
    std::vector<const engine::FieldInfo*> out;
    for (const engine::FieldInfo* field : type.AllFields()) {
        const std::string& owner = field->owner().name();
        if (owner == "Component" || owner == "SwitchableComponent" || owner == "Behaviour")
            continue;
        out.push_back(field);
    }
    return out;
}
