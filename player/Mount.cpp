/*
 * Runs a mount as a two-state machine polled each frame. While idle it copies its rider's pose and
 * watches both healths; once its own is 0 it turns dead and waits for its removal time. A tap goes
 * through TryMount, which links player and mount in both directions.
 */
#include "player/Mount.h"

#include "core/Combat.h"
#include "core/Health.h"
#include "core/Utils.h"
#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"
#include "player/PlayerMountUsage.h"

using namespace engine;

ROLVEX_REFLECT(Mount, FiniteStateMachine, owner, deathTime, deathTimeEnd, seat, isOver);

void Mount::DeclareMessages(MessageTable& t) const {
    FiniteStateMachine::DeclareMessages(t);
    t.On("OnDeath", &Mount::OnDeath);
}

void Mount::Awake() {
    if (!health) health = GetComponent<Health>();
}

void Mount::Start() {
    if (!health) health = GetComponent<Health>();
    FiniteStateMachine::Start();
}

void Mount::OnDeath() {
    // Sets only the removal time; the switch to "DEAD" is left to UpdateIdle, which sets the time
    // again when it sees the empty health.
    deathTimeEnd = static_cast<double>(Time::time) + deathTime;
}

void Mount::Update() {
    if (state == "IDLE") {
        UpdateIdle();
    } else if (state == "DEAD") {
        if (static_cast<double>(Time::time) >= deathTimeEnd) Destroy(gameObject());
    } else {
        Debug::LogError("invalid state:" + state);
    }
}

void Mount::UpdateIdle() {
    if (GameObject* rider = owner.get()) {
        transform()->SetPositionAndRotation(rider->transform()->position(),
                                            rider->transform()->rotation());
        // The mount dies with its rider.
        const Health* riderHealth = rider->GetComponent<Health>();
        // Emptying the health before the test below lets the mount turn dead in the same frame as
        // its rider's death is seen.
        if (riderHealth && riderHealth->current() == 0 && health) health->SetCurrent(0);
    }
    if (health && health->current() == 0) {
        deathTimeEnd = static_cast<double>(Time::time) + deathTime;
        state = "DEAD";
    }
}

void Mount::OnMouseEnter() {
    isOver = true;
}

void Mount::OnMouseExit() {
    isOver = false;
}

void Mount::OnMouseUp() {
    TryMount();
}

void Mount::TryMount() {
    GameObject* player = PlayerLook::player.get();
    if (!isOver || !player) return;
    const Vector3 offset = transform()->position() - player->transform()->position();
    // Compares squares to spare a root: the limit of 5 is a distance of about 2.24 metres.
    if (offset.sqrMagnitude() >= kMountSqrDistance) return;
    if (RolvexUtils::Utils::IsCursorOverUserInterface()) return;
    auto* usage = player->GetComponent<PlayerMountUsage>();
    if (!usage || usage->IsMounted()) return;
    if (const auto* combat = player->GetComponent<Combat>(); combat && combat->stunned) return;
    // The player moves to the mount before becoming its owner. From then on UpdateIdle copies the
    // pose the other way, so without this step the mount would jump to where the player stood.
    player->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
    owner = player;
    usage->mount = gameObject();
}
