/*
 * Greets the player and lists what the character offers: quest buttons first, then trade, then
 * close. The player's quest log decides which quests appear, and each quest button opens a
 * QuestDialogue in the same window. The actions look the window up when pressed instead of keeping
 * a pointer to it.
 */
#include "world/QuestsTradingCloseDialogue.h"

#include <memory>

#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "ui/UINpcDialogue.h"
#include "ui/UINpcTrading.h"
#include "ui/panelHolder.h"
#include "world/NpcTrading.h"
#include "world/PlayerQuests.h"
#include "world/QuestDialogue.h"

using namespace engine;

ROLVEX_REFLECT(QuestsTradingCloseDialogue, ScriptableDialogue, welcomeText, quests, tradeText,
               closeText, trades);

std::string QuestsTradingCloseDialogue::GetText(GameObject*) {
    return welcomeText;
}

void QuestsTradingCloseDialogue::OpenTrading() {
    if (UINpcTrading* trading = UINpcTrading::singleton.get()) trading->show();
    GameObject* holderObject = GameObject::FindWithTag("MainPanel");
    panelHolder* holder = holderObject ? holderObject->GetComponent<panelHolder>() : nullptr;
    // The trading window is already showing by now, so without a bag panel only the bag stays
    // shut.
    if (!holder || !holder->inventory) return;
    holder->inventory->SetActive(true);
    if (auto* sibling = holder->inventory->GetComponent<UISetSibling>()) {
        if (sibling->panelRectTransform) sibling->panelRectTransform->SetAsLastSibling();
    }
}

std::vector<DialogueChoice> QuestsTradingCloseDialogue::GetChoices(GameObject* player) {
    std::vector<DialogueChoice> out;
    auto* log = player ? player->GetComponent<PlayerQuests>() : nullptr;
    for (const Ref<ScriptableQuest>& quest : quests) {
        if (!quest || !log) continue;
        // A quest the player can neither take nor hand in gets no button, which covers finished
        // ones and those whose conditions aren't met yet.
        if (!log->CanAccept(*quest) && !log->HasActive(quest->name())) continue;
        Ref<GameObject> who = player;
        // The action shares ownership of the dialogue, because a local object would be gone by the
        // time the button is pressed.
        auto dialogue = std::make_shared<QuestDialogue>(quest.get());
        out.push_back({quest->name(), true, [dialogue, who] {
                           if (UINpcDialogue* window = UINpcDialogue::singleton.get())
                               window->Show(*dialogue, who.get());
                       }});
    }
    // Only a character with wares trades: the window's trader is the one talked to.
    const UINpcDialogue* window = UINpcDialogue::singleton.get();
    if (trades && window && window->nT) out.push_back({tradeText, true, OpenTrading});
    // Added without any condition, so the list is never empty, even with no player or no quest
    // log.
    out.push_back({closeText, true, [] {
                       if (UINpcDialogue* w = UINpcDialogue::singleton.get()) w->Hide();
                   }});
    return out;
}
