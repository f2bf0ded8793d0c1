#include "ui/plInventory.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerInventory.h"

using namespace engine;

ROLVEX_REFLECT(plInventory, Behaviour, pl);

void plInventory::Start() {
    if (pl) return;
    if (GameObject* player = GameObject::FindWithTag("Player"))
        pl = player->GetComponent<PlayerInventory>();
}

void plInventory::DeclareMessages(MessageTable& t) const {
    Behaviour::DeclareMessages(t);
    t.On("setIt", &plInventory::setIt);
    t.On("sortIt", &plInventory::sortIt);
}

// A window opened before the player exists has no bag yet; its buttons do nothing.
void plInventory::setIt() {
    if (pl) pl->splitIT = !pl->splitIT;
}

void plInventory::sortIt() {
    if (pl) pl->sortInventory();
}
