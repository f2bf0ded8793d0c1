#pragma once

#include "core/Item.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class Renderer;
}
class ScriptableItem;
class UIHud;

/// An item stack lying in the world, picked up by its on-screen button or by a tap.
class ItemDrop : public engine::Behaviour {
public:
    /// The definition the drop was authored with; names the item when `item` is blank.
    engine::Ref<ScriptableItem> itemData;
    int amount = 1;
    /// Passed on to the inventory slot that receives the item.
    engine::Vector3 location;
    /// A harvested resource: picking it up counts towards the harvest statistics.
    bool resourceDrop = false;
    /// The heads-up display, found by its tag at creation.
    engine::Ref<UIHud> miniMap;
    /// First renderer on the drop or its children; no button while it is not visible.
    engine::Ref<engine::Renderer> rendererr;
    Item item;
    /// Already picked up: every pick-up road acts at most once.
    bool once = false;
    /// The pointer is over the drop's collider.
    bool isOver = false;

    /// Lays `amount` of `item` into the world at `at`: an instance of the item
    /// definition's drop template carrying the stack and its `location`. Null, with a
    /// warning, when the definition has no drop template with an ItemDrop on it, so
    /// callers keep the stack instead of losing it.
    static ItemDrop* Spawn(const Item& item, int amount, const engine::Vector3& location,
                           const engine::Vector3& at, const engine::Quaternion& rotation);
    /// Where the pointer points in the world: the hit of a ray from the main camera
    /// through the pointer, raised by `raise`, when that lies less than `reach` from
    /// `from`. False without a main camera or when the ray hits nothing.
    static bool PointerWorldPoint(const engine::Vector3& from, float reach, float raise,
                                  engine::Vector3& point);

    /// Harvest drops pick themselves up (one or two units) or, with a full bag, lie
    /// down beside the player.
    void instaPickup();

protected:
    void Awake() override;
    void Start() override;
    void OnGUI() override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnMouseUpAsButton() override;

private:
    /// Takes the stack when the bag, the pick-up lock and a waiting spell allow; says
    /// "inventory full" when the bag refuses.
    void TryPickup();
    void Pickup();
};
