#include "world/Monster.h"

#include <string>

#include "core/Health.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "player/PlayerLook.h"
#include "player/PlayerMovement.h"
#include "ui/UIHud.h"

using namespace engine;

ROLVEX_REFLECT(Monster, Behaviour, health, nameOf);

void Monster::Awake() {
    if (!health) health = GetComponent<Health>();
}

void Monster::Start() {
    // A health added after this component woke is there by now.
    if (!health) health = GetComponent<Health>();
}

void Monster::Update() {
    GameObject* player = PlayerLook::player.get();
    // A dead creature does nothing until it comes back.
    if (!player || !health || health->current() <= 0) return;
    if (!pHealth) pHealth = player->GetComponent<Health>();
    UpdateTarget();
}

void Monster::UpdateTarget() {
    if (!pHealth) return;
    if (!playa && PlayerLook::player) playa = PlayerLook::player->GetComponent<PlayerMovement>();
    if (!playa || !health || playa->target.get() != transform()) return;
    if (health->current() <= 0) {
        playa->target = nullptr;
        return;
    }
    if (UIHud::HPPanelText) {
        UIHud::HPPanelText->text = nameOf + health->nameOfMob + "  " +
                                   std::to_string(health->current()) + " / " +
                                   std::to_string(health->max());
    }
    if (UIHud::sliderS) UIHud::sliderS->SetValue(health->Percent());
}
