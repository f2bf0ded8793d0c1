#pragma once

#include <initializer_list>
#include <vector>

namespace engine {

/// One point of an AnimationCurve. Tangents are slopes (value units per time unit); an infinite
/// tangent makes the segment a step that holds the earlier key's value.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float keyTime, float keyValue) : time(keyTime), value(keyValue) {}
    constexpr Keyframe(float keyTime, float keyValue, float keyInTangent, float keyOutTangent)
        : time(keyTime), value(keyValue), inTangent(keyInTangent), outTangent(keyOutTangent) {}
};

/// A value over time made of keyframes joined by cubic Hermite segments. Keys are kept sorted
/// by time. Before the first key and after the last the curve holds the end value.
class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    const std::vector<Keyframe>& keys() const { return keys_; }
    /// Replaces every key; they are sorted by time (keys sharing a time keep their order).
    void SetKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    /// index must be in 0..length()-1.
    const Keyframe& operator[](int index) const;

    /// Inserts key in time order and returns its index, or -1 (and changes nothing) when a key
    /// already sits at that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }
    /// Replaces the key at index with key and returns where it ended up. If another key already
    /// sits at key's time, the moved key keeps its old time instead. index must be valid.
    int MoveKey(int index, const Keyframe& key);
    /// index must be valid.
    void RemoveKey(int index);

    /// 0 for an empty curve.
    float Evaluate(float time) const;

    /// Straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// S-shaped ease from (timeStart, valueStart) to (timeEnd, valueEnd), flat at both ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd,
                                    float valueEnd);
    /// value from timeStart to timeEnd.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
