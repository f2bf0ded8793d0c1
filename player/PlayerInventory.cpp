#include "player/PlayerInventory.h"

#include "engine/scene/Reflection.h"
#include "player/Player.h"

using namespace engine;

ROLVEX_REFLECT(PlayerInventory, Inventory, pL);

void PlayerInventory::Start() {
    pL = GetComponent<Player>();
}
