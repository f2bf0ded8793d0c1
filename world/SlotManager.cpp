/*
 * Shares out places on a ring around this object. Reserve picks a free index for an attacker,
 * GetSlotPosition turns an index into a world point, and Release gives the index back. The slots
 * list is the only record of who stands where.
 */
#include "world/SlotManager.h"

#include "engine/math/Quaternion.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(SlotManager, Behaviour, count, distance);

void SlotManager::Start() {
    slots.assign(static_cast<size_t>(count > 0 ? count : 0), nullptr);
}

void SlotManager::EnsureSlots() {
    // Reserve may come before this component's Start in the first frame.
    if (slots.size() != static_cast<size_t>(count > 0 ? count : 0)) {
        // Resizing leaves the reservations at the indices that remain, and new entries start free;
        // a negative count is treated as zero.
        slots.resize(static_cast<size_t>(count > 0 ? count : 0));
    }
}

Vector3 SlotManager::GetSlotPosition(int index) const {
    if (count <= 0) return transform()->position();
    // With 6 slots they lie 60 degrees apart: at distance 2, slot 1 is about (1.73, 0, 1) from the
    // centre. The check above keeps a count of zero from dividing.
    const float angle = 360.0f / static_cast<float>(count) * static_cast<float>(index);
    return transform()->position() + Quaternion::Euler(0, angle, 0) * Vector3(0, 0, distance);
}

bool SlotManager::IsTaken(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < slots.size() && slots[slot];
}

int SlotManager::Reserve(GameObject* attacker) {
    EnsureSlots();
    if (!attacker) return -1;
    const Vector3 centre = transform()->position();
    const Vector3 towards = attacker->transform()->position() - centre;
    // The attacker's direction is projected to the ring's radius, so how far away it stands
    // doesn't affect the choice.
    const Vector3 facing = centre + towards.normalized() * distance;
    // From the very centre every slot is as far as any other: the lowest free one.
    const bool anyWillDo = towards == Vector3::zero;
    int best = -1;
    float bestDistance = 99999;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        if (slots[i]) continue;
        if (anyWillDo) {
            best = i;
            break;
        }
        // Squared distances rank the slots just as real ones would, without a square root.
        const float d = (GetSlotPosition(i) - facing).sqrMagnitude();
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // Slots the attacker may already hold aren't looked up: each successful call takes one more.
    if (best >= 0) slots[best] = attacker;
    return best;
}

void SlotManager::Release(int slot) {
    EnsureSlots();
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) return;
    slots[slot] = nullptr;
}
