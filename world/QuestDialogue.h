#pragma once

#include <string>
#include <vector>

#include "core/ScriptableDialogue.h"
#include "core/ScriptableQuest.h"

/// The dialogue about one quest, made when its button is pressed: the quest's
/// tooltip with accept, hand-in and back buttons.
class QuestDialogue : public ScriptableDialogue {
public:
    engine::Ref<ScriptableQuest> quest;
    std::string acceptText = "Accept";
    std::string completeText = "Complete";
    /// Goes back to the character's first dialogue.
    std::string rejectText = "Close";

    explicit QuestDialogue(ScriptableQuest* about = nullptr) : quest(about) {}

    std::string GetText(engine::GameObject* player) override;
    std::vector<DialogueChoice> GetChoices(engine::GameObject* player) override;
};
