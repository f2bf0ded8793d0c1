#pragma once

#include <string>
#include <vector>

#include "core/ScriptableDialogue.h"
#include "core/ScriptableQuest.h"

/// A character's first dialogue: its greeting, a button per quest it offers that
/// the player can take or has open, a trade button and a close button.
class QuestsTradingCloseDialogue : public ScriptableDialogue {
public:
    std::string welcomeText;
    std::vector<engine::Ref<ScriptableQuest>> quests;
    std::string tradeText = "Trade";
    std::string closeText = "Close";
    /// Offer the trade button (only to a character that has wares).
    bool trades = false;

    std::string GetText(engine::GameObject* player) override;
    std::vector<DialogueChoice> GetChoices(engine::GameObject* player) override;

    /// The trade button's action: the trading window and the bag panel open.
    static void OpenTrading();
};
