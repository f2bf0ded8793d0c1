/*
 * Turns two death messages into loot: OnDeath waits briefly in a coroutine, then drops items and
 * gold, while OnDeath2 drops items straight away. Both share RollItems, and each drop picks its
 * own random point, so a pile of loot spreads out around the body.
 */
#include "world/DropRandomItemsOnDeath.h"

#include "core/Utils.h"
#include "engine/base/Random.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "world/GoldDrop.h"
#include "world/ItemDrop.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(ItemDropChance, void, drop, probability);
ROLVEX_REFLECT(DropRandomItemsOnDeath, Behaviour, radiusMultiplier, dropSolverAttempts, dropChances,
               goldMin, goldMax, goldDrop, resourceS);

void DropRandomItemsOnDeath::DeclareMessages(MessageTable& t) const {
    t.On("OnDeath", &DropRandomItemsOnDeath::OnDeath);
    t.On("OnDeath2", &DropRandomItemsOnDeath::OnDeath2);
}

void DropRandomItemsOnDeath::OnDeath() {
    StartCoroutine(DropAfterDeath());
}

void DropRandomItemsOnDeath::OnDeath2() {
    RollItems();
}

Coroutine DropRandomItemsOnDeath::DropAfterDeath() {
    co_await WaitForSeconds(0.15f);
    RollItems();
    DropGold();
}

void DropRandomItemsOnDeath::RollItems() {
    for (const auto& chance : dropChances) {
        // Entries are rolled independently, so one death can yield several items or none. A
        // probability of 0.25 passes for about a quarter of the rolls.
        if (chance.probability >= Random::value()) DropItemAtRandomPosition(chance.drop.get());
    }
}

Vector3 DropRandomItemsOnDeath::RandomDropPoint() const {
    return Utils::ReachableRandomUnitCircleOnNavMesh(transform()->position(), radiusMultiplier,
                                                     dropSolverAttempts);
}

void DropRandomItemsOnDeath::DropGold() {
    // The upper bound is exclusive: limits 0 and 10 give 0 to 9, and a 0 leaves no gold. Equal or
    // reversed limits skip the roll and use goldMin.
    const int amount = goldMax > goldMin ? Random::Range(goldMin, goldMax) : goldMin;
    if (amount <= 0 || !goldDrop) return;
    GoldDrop* made = Instantiate(goldDrop, RandomDropPoint(), Quaternion::identity);
    made->gold = amount;
}

void DropRandomItemsOnDeath::DropItemAtRandomPosition(const ItemDrop* dropTemplate) {
    // A table entry without a template yields nothing rather than failing the rest.
    if (!dropTemplate) return;
    ItemDrop* made =
        Instantiate(dropTemplate, RandomDropPoint() + Vector3::up * 0.5f, Quaternion::identity);
    made->resourceDrop = resourceS;
}
