#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/PersistentEvent.h"

class Health;

/// A whole-number vital that ticks once a second. The value stays within 0..max; what
/// a tick would add above the maximum or take below 0 passes on to the linked
/// energies, which is how hunger and breath drain health.
class Energy : public engine::Behaviour {
public:
    /// Stored value; may exceed a maximum that has shrunk since. Read through current().
    int _current = 0;
    /// The owner's health: every tick stops while it is 0. Unset: the Health on this object.
    engine::Ref<Health> health;
    engine::Ref<Energy> overflowInto;
    engine::Ref<Energy> underflowInto;
    /// At creation the value is set to the maximum.
    bool spawnFull = true;
    /// Raised once each time the value drops to 0.
    engine::PersistentEvent<> onEmpty;

    virtual int max() const = 0;
    /// Change per tick; negative drains.
    virtual int recoveryPerTick() const = 0;

    /// min(_current, max).
    int current() const;
    /// Clamps to 0..max; raises onEmpty when a non-zero stored value becomes 0.
    void SetCurrent(int value);
    /// current / max; 0 when either is 0.
    float Percent() const;

    /// One tick: recover or drain, then hand the surplus or deficit on.
    void Recover();

protected:
    void Awake() override;
    void Start() override;
    void DeclareMessages(engine::MessageTable& t) const override;
};
