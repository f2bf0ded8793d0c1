/*
 * Builds the text and buttons for one quest from the player's quest log. Both methods look the log
 * up afresh on each call, whereas the button actions run later, at the press, and then send the
 * window back to its first dialogue.
 */
#include "world/QuestDialogue.h"

#include "engine/scene/Reflect.h"
#include "ui/UINpcDialogue.h"
#include "world/PlayerQuests.h"

using namespace engine;

ROLVEX_REFLECT(QuestDialogue, ScriptableDialogue, quest, acceptText, completeText, rejectText);

namespace {

void BackToFirst() {
    if (UINpcDialogue* window = UINpcDialogue::singleton.get()) window->Show1();
}

}  // namespace

std::string QuestDialogue::GetText(GameObject* player) {
    if (!quest || !player) return {};
    auto* log = player->GetComponent<PlayerQuests>();
    const int index = log ? log->GetQuestIndexByName(quest->name()) : -1;
    // A quest that isn't in the log yet gets a temporary entry made from its definition, so the
    // same tooltip code serves both cases.
    const Quest entry = index >= 0 ? log->quests[static_cast<size_t>(index)] : Quest(*quest);
    return entry.ToolTip(player);
}

std::vector<DialogueChoice> QuestDialogue::GetChoices(GameObject* player) {
    std::vector<DialogueChoice> out;
    auto* log = player ? player->GetComponent<PlayerQuests>() : nullptr;
    if (quest && log) {
        Ref<ScriptableQuest> q = quest;
        Ref<PlayerQuests> l = log;
        if (log->CanAccept(*quest)) {
            out.push_back({acceptText, true, [q, l] {
                               // The press comes after this list was built, so both references are
                               // tested again in case either object has gone.
                               if (q && l) l->Accept(*q);
                               BackToFirst();
                           }});
        }
        if (log->HasActive(quest->name())) {
            // An open quest keeps its button even before it can be handed in; CanComplete only
            // decides the choice's flag.
            out.push_back({completeText, log->CanComplete(quest->name()), [q, l] {
                               if (q && l) l->Complete(*q);
                               BackToFirst();
                           }});
        }
    }
    out.push_back({rejectText, true, BackToFirst});
    return out;
}
