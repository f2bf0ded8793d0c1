/*
 * Launches rocks one after another and gives each its own timed impact. Rain sets up a rock's
 * projectile and starts a Fall coroutine for it, then waits only for the interval, so several
 * falls overlap. Fall triggers the impact by the clock, not by contact, and then strips and
 * removes the rock.
 */
#include "core/MeteorSwarmScript.h"

#include "core/Projectile.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(MeteorSwarmScript, Behaviour, damage, meteor, explosion, shrapnel, impactSound,
               count, interval, radius, height, fallTime);

namespace {
constexpr float kCleanUpDelay = 0.1f;
constexpr float kRemoveRock = 4;
}  // namespace

void MeteorSwarmScript::Start() {
    // Without a meteor template there is nothing to copy, so the swarm stays idle.
    if (meteor) StartCoroutine(Rain());
}

Coroutine MeteorSwarmScript::Rain() {
    for (int i = 0; i < count; ++i) {
        const Vector2 offset = Random::insideUnitCircle() * radius;
        const Vector3 target = transform()->position() + Vector3(offset.x, 0, offset.y);
        const Vector3 source = target + Vector3(0, height, 0);
        GameObject* rock = Object::Instantiate(meteor.get(), source, Quaternion::identity);
        if (auto* p = rock->GetComponent<Projectile>()) {
            p->caster = PlayerLook::player;
            p->damage = damage;
            p->direction = target - source;
            // Speed and the wait in Fall both come from fallTime: 30 metres in 1 second gives 30.
            // A fallTime of 0 would divide by zero, so the height itself serves as speed.
            p->speed = fallTime > 0 ? height / fallTime : height;
        }
        StartCoroutine(Fall(rock, target));
        co_await WaitForSeconds(interval);
    }
}

// Both parameters are taken by value because the coroutine outlives the loop pass that started it.
Coroutine MeteorSwarmScript::Fall(Ref<GameObject> rock, Vector3 target) {
    co_await WaitForSeconds(fallTime);
    // The rock may have been destroyed during the wait; then there is no impact effect either.
    if (!rock) co_return;
    if (explosion) Object::Instantiate(explosion.get(), target, Quaternion::identity);
    if (shrapnel) Object::Instantiate(shrapnel.get(), target, Quaternion::identity);
    if (impactSound) AudioSource::PlayClipAtPoint(impactSound.get(), target);
    co_await WaitForSeconds(kCleanUpDelay);
    if (!rock) co_return;
    // The rock stays a little as scenery but hurts no more.
    if (auto* p = rock->GetComponent<Projectile>()) Object::Destroy(p);
    if (auto* c = rock->GetComponent<Collider>()) Object::Destroy(c);
    if (auto* b = rock->GetComponent<Rigidbody>()) Object::Destroy(b);
    Object::Destroy(rock.get(), kRemoveRock);
}
