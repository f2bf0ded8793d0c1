/*
 * Shows a character's dialogue and turns its choices into buttons, then watches each frame whether
 * the talk may go on. Show fills the window and sets open, Update ends it through Hide, and Hide
 * also releases the player's camera. The opener has to set npcLoc, because Update treats a missing
 * one as being out of range.
 */
#include "ui/UINpcDialogue.h"

#include <string>
#include <vector>

#include "core/Health.h"
#include "core/ScriptableDialogue.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "player/PlayerLook.h"
#include "ui/UIUtils.h"
#include "world/NpcTrading.h"

using namespace engine;

ROLVEX_REFLECT(UINpcDialogue, Behaviour, panel, welcomeText, choices, buttonPrefab, open, nT,
               npcLoc);

namespace {

// A missing player or Health counts as dead.
bool LocalPlayerAlive() {
    GameObject* player = PlayerLook::player.get();
    const Health* health = player ? player->GetComponent<Health>() : nullptr;
    return health && health->current() > 0;
}

}  // namespace

void UINpcDialogue::Awake() {
    singleton = this;
}

// The text and choices are asked for the given player, but the check for life is made on the local
// one.
void UINpcDialogue::Show(ScriptableDialogue& dialogue, GameObject* player) {
    if (!LocalPlayerAlive()) return;
    open = true;
    if (panel) panel->SetActive(true);
    if (welcomeText) welcomeText->text = dialogue.GetText(player);
    std::vector<DialogueChoice> list = dialogue.GetChoices(player);
    if (!choices) return;
    // Makes the number of rows match the number of choices before they are filled.
    UIUtils::BalancePrefabs(buttonPrefab.get(), static_cast<int>(list.size()), choices.get());
    // Bounded by both counts, so a row without a choice is not filled and a choice without a row
    // is skipped.
    for (int i = 0; i < choices->childCount() && i < static_cast<int>(list.size()); ++i) {
        GameObject* row = choices->GetChild(i)->gameObject();
        // Named by place, so that a path ("Choices/Choice 1") names one answer.
        row->SetName("Choice " + std::to_string(i));
        DialogueChoice& choice = list[static_cast<size_t>(i)];
        if (auto* caption = row->GetComponentInChildren<Text>(true)) caption->text = choice.text;
        if (auto* button = row->GetComponentInChildren<Button>(true)) {
            button->interactable = choice.interactable;
            // A row can be left from an earlier dialogue, and without this its old answer would
            // run along with the new one.
            button->onClick.RemoveAllListeners();
            // The action is moved into the button, as the list ends with this call. A choice
            // without an action gets a button that does nothing.
            if (choice.action) button->onClick.AddListener(std::move(choice.action));
        }
    }
}

void UINpcDialogue::Show1() {
    if (sD) Show(*sD, PlayerLook::player.get());
}

void UINpcDialogue::Hide() {
    open = false;
    if (panel) panel->SetActive(false);
    if (PlayerLook::player) {
        if (auto* look = PlayerLook::player->GetComponent<PlayerLook>()) look->clearCamTarg();
    }
}

void UINpcDialogue::Update() {
    if (!open) return;
    GameObject* player = PlayerLook::player.get();
    // At exactly 7 metres the window stays open; at 7.1 it closes.
    const bool away =
        !player || !npcLoc ||
        Vector3::Distance(player->transform()->position(), npcLoc->position()) > talkDistance;
    if (away || !LocalPlayerAlive()) Hide();
}

void UINpcDialogue::DeclareMessages(MessageTable& t) const {
    t.On("Hide", &UINpcDialogue::Hide);
    t.On("Show1", &UINpcDialogue::Show1);
}

namespace {
[[maybe_unused]] const bool resetHook =
    engine::Runtime::AddResetHook("UINpcDialogue", [] { UINpcDialogue::singleton = nullptr; });
}  // namespace
