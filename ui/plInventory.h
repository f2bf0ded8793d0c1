#pragma once

#include "engine/scene/Behaviour.h"

class PlayerInventory;

/// The bag window's buttons: the split toggle and the sort. Both answer by name
/// ("setIt", "sortIt") so the buttons can be wired in data.
class plInventory : public engine::Behaviour {
public:
    /// Unset: the bag of the object tagged "Player", taken at start.
    engine::Ref<PlayerInventory> pl;

    /// Flips the bag's split toggle.
    void setIt();
    void sortIt();

protected:
    void Start() override;
    void DeclareMessages(engine::MessageTable& t) const override;
};
