#pragma once

#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace engine {
struct RaycastHit;
}

/// A trigger volume that keeps up to `numberOfMobsAtOnce` creatures of one kind
/// alive around itself while the player is inside, optionally only at night (outside
/// the hours 7 to 18). The spawns live under `sParent`, which is shown only while the
/// player is inside; it must be an object of its own, not the spawner's.
class MobSpawner : public engine::Behaviour {
public:
    /// The creature template; it needs a Level and a Health.
    engine::Ref<engine::GameObject> monsterToSpawn;
    /// The spawns counted against the cap. A dead spawn stays counted until it is
    /// destroyed, so creatures that come back after dying never add to the cap.
    std::vector<engine::Ref<engine::GameObject>> monstersSpawned;
    int numberOfMobsAtOnce = 1;
    /// Half the side, in metres, of the square around the spawner that spawns land in.
    int spawnRange = 10;
    int levelOfMob = 1;
    /// Seconds between spawn cycles as set in data; moved into startingWait at start.
    float waitTime = 5;
    std::string mobName;
    engine::Ref<engine::Transform> sParent;
    /// The player is inside the volume.
    bool usingA = false;
    float startingWait = 0;
    bool onlyAtNight = false;

    /// Probe lengths, metres: the probe starts this far above the spawner and looks
    /// twice as far down.
    static constexpr float kProbeHeight = 10;
    static constexpr float kProbeLength = 20;

    /// A ray from `point` straight down (kProbeLength) whose first hit is tagged
    /// "Terrain".
    bool CheckRay(const engine::Vector3& point) const;

    /// True during the hours a night-only spawner rests (7 to 18).
    static bool IsDaytime(int hour);

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    engine::Coroutine SpawnMobs();
    /// One spawn at a random point of the square, when the ground there is terrain.
    void SpawnOne();
    void ShowSpawns(bool visible);
    /// CheckRay, keeping the hit.
    static bool ProbeTerrain(const engine::Vector3& point, engine::RaycastHit& hit);

    engine::CoroutineHandle loop_;
};
