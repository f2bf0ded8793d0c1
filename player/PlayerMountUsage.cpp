#include "player/PlayerMountUsage.h"

#include "core/Health.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(PlayerMountUsage, Behaviour, mount, seatOffsetY, dismount);

bool PlayerMountUsage::IsMounted() const {
    if (!mount) return false;
    const Health* mountHealth = mount->GetComponent<Health>();
    return !mountHealth || mountHealth->current() > 0;
}
