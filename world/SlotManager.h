#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

/// A ring of attack slots around the player, so that creatures closing in spread out
/// and only as many as there are slots stand in reach at once. The ring doesn't turn
/// with the player: slot 0 lies along world +z.
class SlotManager : public engine::Behaviour {
public:
    /// Number of slots.
    int32_t count = 6;
    /// Radius of the ring, metres.
    float distance = 2;
    /// The creature holding each slot; an entry whose creature is gone counts as free.
    std::vector<engine::Ref<engine::GameObject>> slots;

    /// The centre plus (0, 0, distance) turned about the vertical by 360 / count × index
    /// degrees. Any index is accepted: −1 is the point of slot count − 1.
    engine::Vector3 GetSlotPosition(int index) const;
    /// Takes the free slot nearest the point of the ring facing `attacker` (ties keep
    /// the lower index) and returns it; −1 when every slot is held.
    int Reserve(engine::GameObject* attacker);
    /// Frees a slot that Reserve gave; an index outside the ring is ignored.
    void Release(int slot);
    /// Whether the slot is held by a creature that still exists.
    bool IsTaken(int slot) const;

protected:
    void Start() override;

private:
    void EnsureSlots();
};
