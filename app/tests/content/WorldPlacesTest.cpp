// The world scene's spawners, horse, respawn place and portal stone are set up so
// that they work where they stand.

#include <gtest/gtest.h>

#include <string>

#include "app/tests/content/WorldSceneFixture.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/Mount.h"
#include "world/Gate.h"
#include "world/MobSpawner.h"
#include "world/OpenGate.h"

namespace engine {
namespace {

class WorldPlacesTest : public WorldSceneFixture {};

TEST_F(WorldPlacesTest, EachPlaceHasWhatItNeedsAroundIt) {
    const auto spawners = FindObjectsOfType<MobSpawner>();
    // An empty list would skip the loop and pass without checking a single spawner.
    ASSERT_FALSE(spawners.empty());
    for (const MobSpawner* s : spawners) {
        // Adds the spawner's name to every failure in this pass of the loop, since the checks
        // themselves don't print it.
        SCOPED_TRACE(s->gameObject()->name());
        const Vector3 centre = s->transform()->position();
        // The probe point lies kProbeHeight straight above the centre.
        EXPECT_TRUE(s->CheckRay(centre + Vector3::up * MobSpawner::kProbeHeight))
            << "terrain under the spawner's centre";
        // Fatal, because the next line dereferences it; that line then wants the parent to be an
        // object other than the spawner.
        ASSERT_TRUE(s->sParent);
        EXPECT_NE(s->sParent->gameObject(), s->gameObject());
        EXPECT_TRUE(s->monsterToSpawn);
    }

    const auto mounts = FindObjectsOfType<Mount>();
    ASSERT_FALSE(mounts.empty());
    for (const Mount* m : mounts) {
        EXPECT_TRUE(m->health) << m->gameObject()->name();
        EXPECT_TRUE(m->seat) << m->gameObject()->name();
    }

    GameObject* shrine = GameObject::FindWithTag("Respawn");
    ASSERT_TRUE(shrine);
    const auto* trigger = shrine->GetComponent<Collider>();
    // The pointer is tested first, so a missing collider fails the check instead of crashing.
    EXPECT_TRUE(trigger && trigger->isTrigger());

    const auto stones = FindObjectsOfType<OpenGate>();
    ASSERT_FALSE(stones.empty());
    for (const OpenGate* stone : stones) {
        // An OpenGate on an object tagged Player is passed over: the gate, target and trigger are
        // required of the others only.
        if (stone->gameObject()->CompareTag("Player")) continue;
        // Fatal for the same reason as the spawner's parent: the gate is dereferenced next.
        ASSERT_TRUE(stone->gate);
        EXPECT_TRUE(stone->gate->GetComponent<Gate>());
        EXPECT_TRUE(stone->gateTarget);
        EXPECT_TRUE(stone->ours && stone->ours->isTrigger());
    }
}

}  // namespace
}  // namespace engine
