#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

/// The components of one object (or tree) that implement bonus interface I, kept as
/// they were when collected. A component destroyed since then no longer counts.
template <class I>
class BonusCache {
public:
    /// Replaces the list with `found`; each entry must be a component.
    void Collect(const std::vector<I*>& found) {
        entries_.clear();
        for (I* bonus : found) {
            auto* component = dynamic_cast<engine::Component*>(bonus);
            if (component) entries_.push_back({component->life(), bonus});
        }
        collected_ = true;
    }

    /// The bonuses on `owner`'s object, collected at the first call and kept after.
    const BonusCache& CollectedOn(const engine::Component& owner) {
        if (!collected_) Collect(owner.GetComponents<I>());
        return *this;
    }

    /// Σ f(bonus) over the live entries.
    template <class F>
    int Sum(F f) const {
        int sum = 0;
        for (const Entry& e : entries_) {
            if (e.life->alive) sum += f(*e.bonus);
        }
        return sum;
    }

private:
    struct Entry {
        std::shared_ptr<engine::ObjectLife> life;
        I* bonus;
    };
    std::vector<Entry> entries_;
    bool collected_ = false;
};
