#include "player/PlayerLook.h"

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(PlayerLook, MonoBehaviour);

void PlayerLook::Awake() {
    player = gameObject();
}
