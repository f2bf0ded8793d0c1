#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT(AnimationEvent, void, time, functionName, intParameter, floatParameter,
               stringParameter);

MessageArg AnimationEvent::Argument() const {
    if (!stringParameter.empty()) return stringParameter;
    if (floatParameter != 0) return floatParameter;
    return intParameter;
}

AnimationClip::AnimationClip(std::string name, float length, bool loop) : isLooping(loop) {
    SetName(std::move(name));
    SetLength(length);
}

void AnimationClip::SetLength(float seconds) {
    length_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

void AnimationClip::AddEvent(const AnimationEvent& e) {
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(at, e);
}

void AnimationClip::SetEvents(std::vector<AnimationEvent> events) {
    std::stable_sort(
        events.begin(), events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    events_ = std::move(events);
}

void AnimationClip::ForEachEventPassed(
    double from, double to, bool includeFrom, bool loop,
    const std::function<void(const AnimationEvent&)>& fire) const {
    if (events_.empty() || (from == to && !includeFrom)) return;
    const bool forward = to >= from;
    // The window, with `from` open unless included, `to` always closed.
    auto inside = [&](double t) {
        if (forward) return (includeFrom ? t >= from : t > from) && t <= to;
        return (includeFrom ? t <= from : t < from) && t >= to;
    };
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    const double length = length_;
    const bool repeats = loop && length > 1e-6;

    std::vector<std::pair<double, size_t>> due;
    constexpr size_t kMaxEvents = 1000;
    for (size_t i = 0; i < events_.size() && due.size() < kMaxEvents; ++i) {
        const double tau = events_[i].time;
        if (!repeats) {
            if (inside(tau)) due.emplace_back(tau, i);
            continue;
        }
        // Every pass k puts the event at tau + k * length; look only at the passes the
        // window can touch, one either side for rounding.
        const double first = std::floor((lo - tau) / length) - 1;
        const double last = std::ceil((hi - tau) / length) + 1;
        for (double k = std::max(first, 0.0); k <= last && due.size() < kMaxEvents; ++k) {
            const double t = tau + k * length;
            if (inside(t)) due.emplace_back(t, i);
        }
    }
    std::stable_sort(due.begin(), due.end(), [forward](const auto& a, const auto& b) {
        return forward ? a.first < b.first : a.first > b.first;
    });
    // Copies: a handler may change the clip's events.
    std::vector<AnimationEvent> calls;
    calls.reserve(due.size());
    for (const auto& d : due)
        calls.push_back(events_[d.second]);
    for (const AnimationEvent& e : calls)
        fire(e);
}

void SendAnimationEvent(GameObject& target, const AnimationEvent& e) {
    if (e.functionName.empty()) {
        Debug::LogWarningFormat("Animation event at {} s on {} names no method", e.time,
                                target.name());
        return;
    }
    target.SendMessage(e.functionName, e.Argument());
}

}  // namespace engine
