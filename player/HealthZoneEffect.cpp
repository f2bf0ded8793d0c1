/*
 * Trigger callbacks keep a list of the Health components inside, and that list decides whether a
 * repeating message runs. The first entry schedules HealthZoneTick, which starts one damage
 * coroutine per listed target. An empty list or disabling the zone cancels the schedule, and
 * repeatingIsStarted guards against scheduling it twice.
 */
#include "player/HealthZoneEffect.h"

#include <algorithm>

#include "core/Combat.h"
#include "core/Health.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(HealthZoneEffect, Behaviour, combat, repeatingIsStarted, entitysInsideZone);

namespace {
constexpr float kTickSeconds = 1;
constexpr float kBurnChance = 50;
}  // namespace

void HealthZoneEffect::DeclareMessages(MessageTable& t) const {
    t.On("HealthZoneTick", &HealthZoneEffect::HealthZoneTick);
}

void HealthZoneEffect::Start() {
    entitysInsideZone.clear();
}

void HealthZoneEffect::OnDisable() {
    StopTick();
    entitysInsideZone.clear();
}

Health* HealthZoneEffect::TargetOf(Collider* other) {
    if (!other) return nullptr;
    // Going up to the root lets a collider on a limb stand for the whole creature, so several
    // colliders of one body give the same Health.
    GameObject* root = other->transform()->root()->gameObject();
    if (!root || !(root->CompareTag("Player") || root->CompareTag("Zombie"))) return nullptr;
    return root->GetComponent<Health>();
}

void HealthZoneEffect::OnTriggerEnter(Collider* other) {
    Health* target = TargetOf(other);
    if (target && std::find(entitysInsideZone.begin(), entitysInsideZone.end(), target) ==
                      entitysInsideZone.end())
        entitysInsideZone.emplace_back(target);
    if (!repeatingIsStarted && !entitysInsideZone.empty()) {
        repeatingIsStarted = true;
        // The first blow falls one second after the first entry. Somebody joining 0.9 seconds into
        // an interval waits only 0.1 seconds.
        InvokeRepeating("HealthZoneTick", kTickSeconds, kTickSeconds);
    }
}

void HealthZoneEffect::OnTriggerExit(Collider* other) {
    if (Health* target = TargetOf(other)) std::erase(entitysInsideZone, target);
    if (entitysInsideZone.empty()) StopTick();
}

void HealthZoneEffect::StopTick() {
    CancelInvoke();
    repeatingIsStarted = false;
}

void HealthZoneEffect::HealthZoneTick() {
    // Whoever was destroyed while standing inside never said goodbye; it leaves the
    // list here, and the zone rests once nobody is left.
    std::erase_if(entitysInsideZone, [](const Ref<Health>& h) { return !h; });
    if (entitysInsideZone.empty()) {
        StopTick();
        return;
    }
    if (!combat) return;
    const Vector3 normal = -transform()->forward();
    // The loop runs over a copy, because a blow may change who is inside while the loop is still
    // going.
    const std::vector<Ref<Health>> inside = entitysInsideZone;
    for (const Ref<Health>& target : inside) {
        // An earlier blow in this same tick may have destroyed a later target.
        if (!target) continue;
        GameObject* victim = target->gameObject();
        const int amount = combat->damage();
        combat->StartCoroutine(
            combat->DealDamageAt1(victim, amount, victim->transform()->position(), normal,
                                  victim->GetComponent<Collider>(), false, false, false, false,
                                  true, kBurnChance, 0, "fire", {}));
    }
}
