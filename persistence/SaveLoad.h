#pragma once

#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

/// The scene's world-state settings: which templates' tags are saved (and what a
/// restore makes copies of), and which component types have their fields kept.
class SaveLoad : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> Patterns;
    /// Short type names.
    std::vector<std::string> AllowedComponents;

    /// Hands the settings over and restores the world's objects from its file.
    void LoadThem();
    /// Destroys the saved objects and saves the emptied world (a button's action).
    void clearWI();

protected:
    void DeclareMessages(engine::MessageTable& t) const override;
};
