/*
 * Supplies the maximum and the per-tick change that the Energy tick works with: a base plus
 * collected bonuses, and a rate chosen by movement state.
 */
#include "core/Endurance.h"

#include "engine/scene/Reflect.h"
#include "player/PlayerMovement.h"

using namespace engine;

ROLVEX_REFLECT(DrainState, void, state, drain);
ROLVEX_REFLECT(Endurance, Energy, movement, _recoveryPerTick, baseEndurance, drainStates);

int Endurance::max() const {
    const int base = baseEndurance;
    return base + bonuses_.CollectedOn(*this).Sum(
                      [base](IEnduranceBonus& b) { return b.GetDexterityBonus(base); });
}

int Endurance::recoveryPerTick() const {
    // Either read collects, so which bonuses count never depends on which came first.
    bonuses_.CollectedOn(*this);
    // With the default table RUNNING gives -1, while an unlisted state falls through to
    // _recoveryPerTick.
    if (movement) {
        for (const DrainState& d : drainStates) {
            if (d.state == movement->state) return d.drain;
        }
    }
    return _recoveryPerTick;
}
