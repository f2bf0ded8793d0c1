/*
 * Stores keyframes in a vector sorted by time and blends between neighbours with cubic Hermite
 * weights. Evaluate finds its segment by binary search, so the editing methods must keep the
 * order: SetKeys sorts, while AddKey and MoveKey insert at a searched position. The static
 * builders return a single key when both times are equal, which avoids a segment without width.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

// Looks at time alone, so keys sharing a time count as equal and the stable sort keeps their given
// order.
bool EarlierKey(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
    keys_ = std::move(keys);
}

const Keyframe& AnimationCurve::operator[](int index) const {
    assert(index >= 0 && index < length());
    return keys_[static_cast<std::size_t>(index)];
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierKey);
    // lower_bound stops at the first key not earlier than the new one, so a key with the same time
    // can only be here.
    if (at != keys_.end() && at->time == key.time) return -1;
    auto inserted = keys_.insert(at, key);
    return static_cast<int>(inserted - keys_.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    assert(index >= 0 && index < length());
    // Covers builds where assert is compiled out.
    if (index < 0 || index >= length()) return -1;
    Keyframe moved = key;
    auto position = keys_.begin() + index;
    for (auto it = keys_.begin(); it != keys_.end(); ++it) {
        if (it != position && it->time == key.time) {
            moved.time = position->time;  // dragging onto another key must not stack two keys
            break;
        }
    }
    // Removed and inserted again because the new time may change its rank: with keys at 0, 1 and
    // 2, moving index 0 to 1.5 returns 1. The old time had to be read before this, as erasing
    // invalidates position.
    keys_.erase(position);
    auto at = std::upper_bound(keys_.begin(), keys_.end(), moved, EarlierKey);
    auto inserted = keys_.insert(at, moved);
    return static_cast<int>(inserted - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    assert(index >= 0 && index < length());
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (!(time > keys_.front().time)) return keys_.front().value;  // also NaN
    if (time >= keys_.back().time) return keys_.back().value;
    // The first key after time; keys sharing a time are never between two evaluated keys, so
    // the segment always has a positive width.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), Keyframe{time, 0.0f}, EarlierKey);
    // The early returns above leave time strictly between the first and last key, so next and the
    // key before it both exist.
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    // Must come before the blend, where an infinite tangent would give infinity or NaN.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    float width = k1.time - k0.time;
    float s = (time - k0.time) / width;
    float s2 = s * s;
    float s3 = s2 * s;
    // The weights for a segment from 0 to 10 with flat tangents give, at s = 0.25, h01 = 0.15625
    // and so 1.5625. Tangents are slopes per time unit, hence the factor width below.
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * width * k0.outTangent + h01 * k1.value +
           h11 * width * k1.inTangent;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe{timeStart, valueStart}};
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    // With both tangents equal to the slope, the cubic reduces to the straight line.
    return AnimationCurve{Keyframe{timeStart, valueStart, slope, slope},
                          Keyframe{timeEnd, valueEnd, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe{timeStart, valueStart}};
    // The two-argument keys have zero tangents, which makes the curve flat at both ends.
    return AnimationCurve{Keyframe{timeStart, valueStart}, Keyframe{timeEnd, valueEnd}};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve{Keyframe{timeStart, value}};
    return AnimationCurve{Keyframe{timeStart, value}, Keyframe{timeEnd, value}};
}

}  // namespace engine
