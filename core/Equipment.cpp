/*
 * Answers each bonus query by adding one field over the occupied slots. Nothing is stored between
 * calls, so a change to the slots shows in the next query.
 */
#include "core/Equipment.h"

#include "core/EquipmentItem.h"
#include "core/Health.h"
#include "core/Inventory.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Equipment, Behaviour, health, inventory, slots);

int Equipment::GetItemIndexByName(const std::string& itemName) const {
    return FirstSlotHolding(slots, itemName);
}

// The callers pass a lambda that picks the field, so the rules on which slots count live in one
// place.
template <class F>
int Equipment::Sum(F field) const {
    int total = 0;
    for (const auto& slot : slots) {
        // An emptied slot can still carry its old item, as PushBackConflicts only zeroes the
        // amount; without this test that item would keep giving its bonus.
        if (slot.empty()) continue;
        // A potion or food held in the hand (a loaded character may hold one) is used
        // from there but adds no bonus.
        if (auto* e = dynamic_cast<const EquipmentItem*>(&slot.item.data())) total += field(*e);
    }
    return total;
}

int Equipment::GetHealthBonus(int) {
    return Sum([](const EquipmentItem& e) { return e.healthBonus; });
}
int Equipment::GetDexterityBonus(int) {
    return Sum([](const EquipmentItem& e) { return e.dexterityBonus; });
}
int Equipment::GetManaBonus(int) {
    return Sum([](const EquipmentItem& e) { return e.manaBonus; });
}
int Equipment::GetDamageBonus() {
    return Sum([](const EquipmentItem& e) { return e.damageBonus; });
}
int Equipment::GetDefenseBonus() {
    return Sum([](const EquipmentItem& e) { return e.defenseBonus; });
}
int Equipment::GetMagicDamageBonus() {
    return Sum([](const EquipmentItem& e) { return e.magicdamageBonus; });
}
