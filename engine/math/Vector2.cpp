/*
 * Vector2 operations that need a square root or trigonometry; they return new values and leave
 * their arguments untouched.
 */
#include "engine/math/Vector2.h"

namespace engine {

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target,
                             float maxDistanceDelta) {
    Vector2 toTarget = target - current;
    float sqrDistance = toTarget.sqrMagnitude();
    // The zero test stands apart because a negative maxDistanceDelta fails the second test, and
    // equal points would then divide by zero below.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    // atan2 stays precise for nearly parallel and nearly opposite vectors.
    return std::atan2(std::fabs(from.x * to.y - from.y * to.x), Dot(from, to)) * Math::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    return Angle(from, to) * Math::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    // Comparing squares avoids a root for vectors already short enough. For (3, 4) and 2, 25 > 4,
    // giving (1.2, 1.6).
    if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

}  // namespace engine
