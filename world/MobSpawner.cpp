/*
 * Spawns creatures around a trigger volume in timed cycles. The player's first entry starts the
 * SpawnMobs coroutine; entry and exit then flip usingA and show or hide the spawns' parent. A
 * cycle with the player inside may add one creature through SpawnOne, removes unhurt ones by day
 * if the spawner is night-only, and then sweeps destroyed entries out of monstersSpawned, whose
 * size is the count held against the cap. Start must run before the loop, because it moves the
 * delay into startingWait.
 */
#include "world/MobSpawner.h"

#include <algorithm>

#include "core/Health.h"
#include "core/Level.h"
#include "engine/base/Debug.h"
#include "engine/base/Random.h"
#include "engine/kits/skyclock/SkyClock.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(MobSpawner, Behaviour, monsterToSpawn, monstersSpawned, numberOfMobsAtOnce,
               spawnRange, levelOfMob, waitTime, mobName, sParent, usingA, startingWait,
               onlyAtNight);

// Both ends count as day: 7 and 18 return true, 6 and 19 return false.
bool MobSpawner::IsDaytime(int hour) {
    return hour >= 7 && hour <= 18;
}

void MobSpawner::Start() {
    // Zeroing waitTime makes the first cycle come 0.5 seconds after the first entry. The loop then
    // restores it, so with 5 set in data later cycles are 5.5 seconds apart.
    startingWait = waitTime;
    waitTime = 0;
}

void MobSpawner::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) return;
    usingA = true;
    ShowSpawns(true);
    // One loop serves the spawner: it idles while the player is away and never ends,
    // so a later entry finds it still running.
    if (!loop_ || loop_.finished()) loop_ = StartCoroutine(SpawnMobs());
}

void MobSpawner::OnTriggerExit(Collider* other) {
    if (!other || !other->CompareTag("Player")) return;
    usingA = false;
    ShowSpawns(false);
}

void MobSpawner::ShowSpawns(bool visible) {
    if (sParent) sParent->gameObject()->SetActive(visible);
}

Coroutine MobSpawner::SpawnMobs() {
    for (;;) {
        co_await WaitForSeconds(waitTime + 0.5f);
        waitTime = startingWait;
        // Nothing below runs while the player is away, so night-only spawns stay after dawn until
        // a cycle finds the player inside.
        if (!usingA) continue;

        // By day a night-only spawner makes nothing, but it keeps its loop so the
        // next night spawns again.
        if (static_cast<int>(monstersSpawned.size()) < numberOfMobsAtOnce &&
            !(onlyAtNight && IsDaytime(SkyClock::CurrentHour())))
            SpawnOne();

        if (!monstersSpawned.empty() && onlyAtNight && IsDaytime(SkyClock::CurrentHour())) {
            // Daylight sends the unhurt home; the wounded stay to fight.
            std::erase_if(monstersSpawned, [](const Ref<GameObject>& spawn) {
                if (!spawn) return false;
                const Health* h = spawn->GetComponent<Health>();
                if (!h || h->current() != h->max()) return false;
                Object::Destroy(spawn.get());
                return true;
            });
        }
        // Destroyed spawns leave the count; the dead stay in it until they are gone,
        // since they come back by their own respawn.
        std::erase_if(monstersSpawned, [](const Ref<GameObject>& spawn) { return !spawn; });
    }
}

void MobSpawner::SpawnOne() {
    if (!monsterToSpawn) {
        Debug::LogError("MobSpawner " + gameObject()->name() + " has no monsterToSpawn");
        return;
    }
    if (!monsterToSpawn->GetComponent<Level>() || !monsterToSpawn->GetComponent<Health>()) {
        Debug::LogError("MobSpawner " + gameObject()->name() + ": the spawn " +
                        monsterToSpawn->name() + " needs a Level and a Health");
        return;
    }
    const Vector3 centre = transform()->position();
    const float range = static_cast<float>(spawnRange);
    // The ray starts 10 above the spawner and runs 20 down, so ground more than 10 below the
    // spawner is not found.
    const Vector3 probe(Random::Range(centre.x - range, centre.x + range), centre.y + kProbeHeight,
                        Random::Range(centre.z - range, centre.z + range));
    RaycastHit ground;
    // A miss costs the whole cycle: no second point is tried until the next wait is over.
    if (!ProbeTerrain(probe, ground)) return;
    const Quaternion turn = Quaternion::Euler(0, static_cast<float>(Random::Range(0, 180)), 0);
    GameObject* spawn = Object::Instantiate(monsterToSpawn.get(), ground.point, turn);
    spawn->transform()->SetParent(sParent.get());
    spawn->SetName(mobName);
    monstersSpawned.emplace_back(spawn);
    if (auto* agent = spawn->GetComponent<NavMeshAgent>()) agent->Warp(ground.point);
    // Needs no null test because the template was checked for a Level above.
    spawn->GetComponent<Level>()->current = levelOfMob;
}

bool MobSpawner::CheckRay(const Vector3& point) const {
    RaycastHit hit;
    return ProbeTerrain(point, hit);
}

bool MobSpawner::ProbeTerrain(const Vector3& point, RaycastHit& hit) {
    if (!Physics::Raycast(point, Vector3::down, hit, kProbeLength)) return false;
    return hit.collider && hit.collider->CompareTag("Terrain");
}
