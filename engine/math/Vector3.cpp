/*
 * Steps, projects, damps and turns 3D vectors and measures the angles between them. SlerpUnclamped
 * and RotateTowards split their inputs into length and unit direction, let TurnTowards rotate the
 * direction, and scale the result by a length worked out separately. TurnTowards and
 * OrthoNormalize fall back on AnyPerpendicular when their inputs define no plane. SmoothDamp and
 * OrthoNormalize write results back through reference parameters.
 */
#include "engine/math/Vector3.h"

namespace engine {

namespace {

// Any unit vector perpendicular to the unit vector v.
Vector3 AnyPerpendicular(const Vector3& v) {
    Vector3 p = Vector3::Cross(v, Vector3::up);
    // The cross product's length is the sine of the angle to up, so this catches a v within about
    // 0.001 radians of the vertical. Such a v is nearly perpendicular to right, which then gives a
    // well-conditioned result.
    if (p.sqrMagnitude() < 1e-6f) p = Vector3::Cross(v, Vector3::right);
    return p.normalized();
}

// Turns the unit vector from by radians towards the unit vector to (cosine = their dot), in the
// plane they span; for opposite vectors any plane will do.
Vector3 TurnTowards(const Vector3& from, const Vector3& to, float cosine, float radians) {
    // Subtracting the share along from leaves the part of to at right angles to it. For from (1,
    // 0, 0) and to (0.6, 0.8, 0), cosine 0.6 leaves (0, 0.8, 0), normalised to (0, 1, 0).
    Vector3 perpendicular = to - from * cosine;
    perpendicular =
        perpendicular.sqrMagnitude() > 1e-12f ? perpendicular.normalized() : AnyPerpendicular(from);
    return from * std::cos(radians) + perpendicular * std::sin(radians);
}

}  // namespace

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target,
                             float maxDistanceDelta) {
    Vector3 toTarget = target - current;
    float sqrDistance = toTarget.sqrMagnitude();
    // Equal points must return here even for a negative step, or the division below would be by
    // zero.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

Vector3 Vector3::Project(const Vector3& vector, const Vector3& onNormal) {
    float sqrLength = onNormal.sqrMagnitude();
    if (sqrLength < Math::Epsilon) return zero;
    // Dividing by the squared length makes up for a normal that isn't unit: (3, 4, 0) on (0, 2, 0)
    // gives 8 / 4 = 2, hence (0, 4, 0).
    return onNormal * (Dot(vector, onNormal) / sqrLength);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
    return vector - Project(vector, planeNormal);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    // atan2 stays precise for nearly parallel and nearly opposite vectors, where acos of a
    // rounded cosine snaps to 0 or 180.
    return std::atan2(Cross(from, to).magnitude(), Dot(from, to)) * Math::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // Only the sign of the dot product is used, so the length of axis doesn't affect the angle.
    return Angle(from, to) * Math::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // Keeps the division below finite when smoothTime is zero or negative.
    smoothTime = Math::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    // target is replaced below by a nearer point when the distance is capped, so the real goal is
    // kept for the overshoot test.
    Vector3 originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    if (change.sqrMagnitude() > maxChange * maxChange) {
        change = change / change.magnitude() * maxChange;
    }
    target = current - change;
    Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Never overshoot; arriving stops the spring (a paused frame must not divide by zero).
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        currentVelocity = zero;
    }
    return output;
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    return SlerpUnclamped(a, b, Math::Clamp01(t));
}

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    float lengthA = a.magnitude();
    float lengthB = b.magnitude();
    if (lengthA < 1e-6f || lengthB < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 dirA = a / lengthA;
    Vector3 dirB = b / lengthB;
    // Rounding can push the dot of two unit vectors just past 1, where acos returns NaN.
    float cosine = Math::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
    float angle = std::acos(cosine);
    if (angle < 1e-5f) return LerpUnclamped(a, b, t);
    // From (2, 0, 0) to (0, 4, 0) at t = 0.5, the direction turns 45 degrees and the length
    // becomes 3.
    return TurnTowards(dirA, dirB, cosine, angle * t) * Math::LerpUnclamped(lengthA, lengthB, t);
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    float lengthA = current.magnitude();
    float lengthB = target.magnitude();
    if (lengthA < 1e-6f || lengthB < 1e-6f) {
        return MoveTowards(current, target, maxMagnitudeDelta);
    }
    Vector3 dirA = current / lengthA;
    Vector3 dirB = target / lengthB;
    float cosine = Math::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
    float angle = std::acos(cosine);
    // A negative step turns away, but no further than pointing straight away from target.
    float turn = Math::Clamp(maxRadiansDelta, -(Math::PI - angle), angle);
    // A full turn takes dirB itself, avoiding rounding from sine and cosine.
    Vector3 direction = turn == angle ? dirB : TurnTowards(dirA, dirB, cosine, turn);
    return direction * Math::MoveTowards(lengthA, lengthB, maxMagnitudeDelta);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
    normal = normal.normalized();
    if (normal == zero) normal = forward;
    // Needs the normal fixed first. A tangent parallel to it leaves nothing here, and the next
    // line picks a substitute.
    tangent = (tangent - Project(tangent, normal)).normalized();
    if (tangent == zero) tangent = AnyPerpendicular(normal);
}

}  // namespace engine
