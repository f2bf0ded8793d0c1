/*
 * Turns kills into experience and levels, and deaths into a loss. Both messages end in SetCurrent,
 * which pays for each level out of the stored value; the bar's size follows the linked Level, or
 * level 1 when none is linked.
 */
#include "core/Experience.h"

#include <algorithm>

#include "core/Level.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Experience, Behaviour, level, deathLossPercent, _current, _max);
ROLVEX_REFLECT(ExperienceReward, Behaviour, amount);

int64_t Experience::max() const {
    return _max.Get(level ? level->current : 1);
}

float Experience::Percent() const {
    const int64_t m = max();
    if (_current == 0 || m == 0) return 0;
    return static_cast<float>(_current) / static_cast<float>(m);
}

void Experience::SetCurrent(int64_t value) {
    // A loss stops at 0 and never takes a level back.
    if (value <= _current) {
        _current = std::max<int64_t>(value, 0);
        return;
    }
    _current = value;
    // max() is read anew each round because the level has changed: if levels 1 and 2 need 100 and
    // 150, a value of 270 at level 1 reaches level 3 with 20 left.
    while (level && _current >= max() && level->current < level->max) {
        _current -= max();
        ++level->current;
        onLevelUp.Invoke();
    }
    // At the level cap, or without a Level, the surplus is dropped.
    if (_current > max()) _current = max();
}

int64_t Experience::BalanceReward(int64_t reward, int attackerLevel, int victimLevel) {
    // Each level of difference is worth 10%: a reward of 50 becomes 65 for a victim 3 levels
    // higher, and 0 for one 10 or more lower.
    const int diff = std::clamp(victimLevel - attackerLevel, -10, 10);
    const float factor = static_cast<float>(diff) * 0.1f + 1.0f;
    return static_cast<int64_t>(Math::Round(factor * static_cast<float>(reward)));
}

void Experience::OnKilledEnemy(GameObject* victim) {
    if (!victim) return;
    auto* reward = victim->GetComponent<ExperienceReward>();
    if (!reward) return;
    auto* victimLevel = victim->GetComponent<Level>();
    const int attacker = level ? level->current : 1;
    SetCurrent(_current +
               BalanceReward(reward->amount, attacker, victimLevel ? victimLevel->current : 1));
}

void Experience::OnDeath() {
    // The share is taken from the full bar, not from what is held: 0.05 of 1000 costs 50.
    const float loss = deathLossPercent * static_cast<float>(max());
    SetCurrent(_current - static_cast<int64_t>(Math::Round(loss)));
}

void Experience::DeclareMessages(MessageTable& t) const {
    t.On("OnKilledEnemy", &Experience::OnKilledEnemy);
    t.On("OnDeath", &Experience::OnDeath);
}
