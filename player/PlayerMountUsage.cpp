#include "player/PlayerMountUsage.h"

#include "core/Health.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/Mount.h"

using namespace engine;

ROLVEX_REFLECT(PlayerMountUsage, Behaviour, meshToOffsetWhenMounted, seatOffsetY, dismountOffset,
               mount, wasMounted, dismount);

bool PlayerMountUsage::IsMounted() const {
    if (!mount) return false;
    const Health* mountHealth = mount->GetComponent<Health>();
    return !mountHealth || mountHealth->current() > 0;
}

void PlayerMountUsage::LeaveMount() {
    if (GameObject* ridden = mount.get()) {
        if (auto* m = ridden->GetComponent<Mount>(); m && m->owner.get() == gameObject())
            m->owner = nullptr;
    }
    mount = nullptr;
}

void PlayerMountUsage::Update() {
    const bool mounted = IsMounted();
    if (mounted && wasMounted && dismount) {
        dismount = false;
        const Transform* ridden = mount->transform();
        transform()->SetPosition(ridden->position() + ridden->rotation() * dismountOffset);
        LeaveMount();
    } else if (!mounted) {
        dismount = false;
    }
    wasMounted = IsMounted();
}

void PlayerMountUsage::LateUpdate() {
    ApplyMountSeatOffset();
}

void PlayerMountUsage::ApplyMountSeatOffset() {
    Transform* mesh = meshToOffsetWhenMounted.get();
    if (!mesh) return;
    if (IsMounted()) {
        const Mount* ridden = mount->GetComponent<Mount>();
        const Transform* seat = ridden && ridden->seat ? ridden->seat.get() : mount->transform();
        mesh->SetPosition(seat->position() + Vector3::up * seatOffsetY);
    } else {
        mesh->SetLocalPosition(Vector3::zero);
    }
}
