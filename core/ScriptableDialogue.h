#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/data/DataAsset.h"
#include "engine/scene/GameObject.h"

/// One answer button of a dialogue; built anew by each GetChoices call.
struct DialogueChoice {
    std::string text;
    bool interactable = true;
    /// Run when the button is pressed.
    std::function<void()> action;
};

/// A dialogue definition. Non-player characters hold theirs directly; there is no
/// registry.
class ScriptableDialogue : public engine::DataAsset {
public:
    virtual std::string GetText(engine::GameObject* player) = 0;
    virtual std::vector<DialogueChoice> GetChoices(engine::GameObject* player) = 0;
};
