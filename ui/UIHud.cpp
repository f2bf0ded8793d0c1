/*
 * Runs the display's buttons and publishes its creature panel through statics, so that other code
 * can fill the panel without finding the display first. The buttons arrive as messages, declared
 * in DeclareMessages, and act on the local player's components. The statics are set in Start and
 * are null before it.
 */
#include "ui/UIHud.h"

#include "core/Endurance.h"
#include "core/Health.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerLook.h"
#include "player/PlayerMovement.h"

using namespace engine;

ROLVEX_REFLECT(UIHud, Behaviour, _pM, openedStats, isOpen, HPPanel1, HPPanelInfo1, jump, autoRun,
               dodging, HPPanelText1, slider, HPPanelInfoText1, craftingWindow);

UIHud* UIHud::Find() {
    GameObject* hud = GameObject::FindWithTag("HUD");
    return hud ? hud->GetComponent<UIHud>() : nullptr;
}

void UIHud::Start() {
    HPPanel = HPPanel1;
    HPPanelInfo = HPPanelInfo1;
    HPPanelText = HPPanelText1;
    sliderS = slider;
    autoRun = false;
}

// Looked up again while _pM is empty, so a player who appears after the display is still found;
// null until then.
PlayerMovement* UIHud::movement() {
    if (!_pM && PlayerLook::player) _pM = PlayerLook::player->GetComponent<PlayerMovement>();
    return _pM.get();
}

void UIHud::removeTarget() {
    if (PlayerMovement* m = movement()) {
        m->target = nullptr;
        m->targetH = nullptr;
        m->targetFollow = false;
    }
    // Clearing openedStats along with the panel keeps the next OpenEnemyStats press from being
    // spent on closing a panel that is already hidden.
    if (openedStats) {
        openedStats = false;
        if (HPPanelInfo) HPPanelInfo->SetActive(false);
    }
}

void UIHud::OpenEnemyStats() {
    openedStats = !openedStats;
    if (HPPanelInfo) HPPanelInfo->SetActive(openedStats);
}

void UIHud::Attacker() {
    GameObject* player = PlayerLook::player.get();
    if (!player) return;
    const Endurance* endurance = player->GetComponent<Endurance>();
    // Endurance of exactly 2 is refused, as is a player without an Endurance component.
    if (!endurance || endurance->current() <= 2) return;
    if (auto* equipment = player->GetComponent<PlayerEquipment>()) equipment->AttackButton();
}

void UIHud::DeclareMessages(MessageTable& t) const {
    t.On("removeTarget", &UIHud::removeTarget);
    t.On("OpenEnemyStats", &UIHud::OpenEnemyStats);
    t.On("Attacker", &UIHud::Attacker);
}

namespace {
// Drops the references to the old display's objects and stops a countdown from carrying over.
[[maybe_unused]] const bool resetHook = engine::Runtime::AddResetHook("UIHud", [] {
    UIHud::HPPanel = nullptr;
    UIHud::HPPanelInfo = nullptr;
    UIHud::HPPanelText = nullptr;
    UIHud::sliderS = nullptr;
    UIHud::timer = 0;
    UIHud::Maxtimer = 0;
});
}  // namespace
