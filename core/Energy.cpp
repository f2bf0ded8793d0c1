/*
 * Keeps a bounded value and changes it through a repeating Recover tick, with the maximum and rate
 * supplied by subclasses. What a tick cannot fit goes to a linked energy through that one's own
 * SetCurrent, so it is clamped there too and can raise its onEmpty.
 */
#include "core/Energy.h"

#include <algorithm>

#include "core/Health.h"
#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Energy, Behaviour, _current, health, overflowInto, underflowInto, spawnFull,
               onEmpty);

int Energy::current() const {
    return std::min(_current, max());
}

void Energy::SetCurrent(int value) {
    const int before = _current;
    // The inner max keeps the upper bound from falling below 0, since std::clamp needs low <=
    // high.
    _current = std::clamp(value, 0, std::max(max(), 0));
    if (before != 0 && _current == 0) onEmpty.Invoke();
}

float Energy::Percent() const {
    const int c = current();
    const int m = max();
    if (c == 0 || m == 0) return 0;
    return static_cast<float>(c) / static_cast<float>(m);
}

void Energy::Recover() {
    if (!enabled()) return;
    const Health* owner = health ? health.get() : GetComponent<Health>();
    if (!owner || owner->current() <= 0) return;

    // Kept unclamped to measure the remainder: at 0 with a rate of -1, next is -1 and the
    // underflow link loses 1.
    const int next = current() + recoveryPerTick();
    SetCurrent(next);
    // The links may have been destroyed since they were set; a null test covers that.
    if (next < 0 && underflowInto) {
        underflowInto->SetCurrent(underflowInto->current() + next);
    } else if (next > max() && overflowInto) {
        overflowInto->SetCurrent(overflowInto->current() + next - max());
    }
}

void Energy::Awake() {
    if (spawnFull) SetCurrent(max());
}

void Energy::Start() {
    InvokeRepeating("Recover", 1, 1);
}

void Energy::DeclareMessages(MessageTable& t) const {
    t.On("Recover", &Energy::Recover);
}
