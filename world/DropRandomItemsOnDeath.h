#pragma once

#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"

class ItemDrop;
class GoldDrop;

/// One entry of a drop table.
struct ItemDropChance {
    engine::Ref<ItemDrop> drop;
    /// 0..1; 1 always drops.
    float probability = 0;
};

/// A creature's or a breakable thing's loot: rolls its drop table and its gold when
/// its death event fires, and lays the drops on reachable navigation-mesh points.
class DropRandomItemsOnDeath : public engine::Behaviour {
public:
    /// Radius of the random placement around the body, metres.
    float radiusMultiplier = 1;
    /// Tries to find a reachable point before the body's own position is used.
    int dropSolverAttempts = 3;
    std::vector<ItemDropChance> dropChances;
    /// Gold drawn from goldMin to goldMax − 1.
    int goldMin = 0;
    int goldMax = 10;
    engine::Ref<GoldDrop> goldDrop;
    /// Mark the item drops as harvested resources.
    bool resourceS = false;

    /// Death handler: items and gold after 0.15 s.
    void OnDeath();
    /// Items at once, no gold.
    void OnDeath2();
    /// One drop, 0.5 m above a reachable point around the body.
    void DropItemAtRandomPosition(const ItemDrop* dropTemplate);

protected:
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    engine::Coroutine DropAfterDeath();
    void RollItems();
    void DropGold();
    /// A reachable navigation-mesh point around the body, else the body's own position.
    engine::Vector3 RandomDropPoint() const;
};
