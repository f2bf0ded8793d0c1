#include "engine/math/Quaternion.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

namespace engine {

namespace {

constexpr float kEqualDot = 1.0f - 1e-6f;

// Degrees folded into [0, 360).
float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    if (wrapped >= 360.0f) wrapped = 0.0f;  // a tiny negative input rounds up to 360
    return wrapped;
}

Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
    glm::mat3 basis(right.ToGlm(), up.ToGlm(), forward.ToGlm());
    return Quaternion::Normalize(Quaternion::FromGlm(glm::quat_cast(basis)));
}

}  // namespace

Vector3 Quaternion::eulerAngles() const {
    // In double: near the poles y and z come from matrix entries as small as cos(x), where float
    // rounding alone would put a reading-and-writing-back loop off by a fifth of a degree.
    double x = this->x;
    double y = this->y;
    double z = this->z;
    double w = this->w;
    double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length < 1e-6) return Vector3::zero;  // not a rotation; read it as none
    x /= length;
    y /= length;
    z /= length;
    w /= length;
    // Entries of the rotation matrix R = Ry * Rx * Rz (row, column).
    double r02 = 2.0 * (x * z + w * y);
    double r10 = 2.0 * (x * y + w * z);
    double r11 = 1.0 - 2.0 * (x * x + z * z);
    double r12 = 2.0 * (y * z - w * x);
    double r20 = 2.0 * (x * z - w * y);
    double r00 = 1.0 - 2.0 * (y * y + z * z);
    double r22 = 1.0 - 2.0 * (x * x + y * y);

    // R12 = -sin(x); the cosine from the other entries keeps x precise near the poles.
    double cosX = std::sqrt(r10 * r10 + r11 * r11);
    double ex = std::atan2(-r12, cosX);
    double ey;
    double ez;
    if (cosX > 1e-6) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Looking straight up or down: y and z turn about the same axis, so z takes none of it.
        ey = std::atan2(-r20, r00);
        ez = 0.0;
    }
    constexpr double kDegrees = 57.295779513082320876798;
    return {WrapDegrees(static_cast<float>(ex * kDegrees)),
            WrapDegrees(static_cast<float>(ey * kDegrees)),
            WrapDegrees(static_cast<float>(ez * kDegrees))};
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    float w = Math::Clamp(q.w, -1.0f, 1.0f);
    angleDegrees = 2.0f * std::acos(w) * Math::Rad2Deg;
    float s = std::sqrt(1.0f - w * w);
    if (s < 1e-6f) {
        axis = Vector3::right;
        if (angleDegrees < 1e-3f || angleDegrees > 360.0f - 1e-3f) angleDegrees = 0.0f;
        return;
    }
    axis = Vector3{q.x / s, q.y / s, q.z / s};
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    return AngleAxis(yDegrees, Vector3::up) * AngleAxis(xDegrees, Vector3::right) *
           AngleAxis(zDegrees, Vector3::forward);
}

Quaternion Quaternion::AngleAxis(float angleDegrees, const Vector3& axis) {
    Vector3 unit = axis.normalized();
    if (unit == Vector3::zero) return identity;
    float half = angleDegrees * Math::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    Vector3 f = forward.normalized();
    if (f == Vector3::zero) return identity;
    Vector3 r = Vector3::Cross(upwards, f);
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward, f);
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& fromDirection, const Vector3& toDirection) {
    Vector3 from = fromDirection.normalized();
    Vector3 to = toDirection.normalized();
    if (from == Vector3::zero || to == Vector3::zero) return identity;
    float cosine = Vector3::Dot(from, to);
    if (cosine < -1.0f + 1e-6f) {
        // Opposite: any axis perpendicular to from makes the half turn.
        Vector3 axis = Vector3::Cross(Vector3::right, from);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up, from);
        axis = axis.normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    Vector3 c = Vector3::Cross(from, to);
    return Normalize(Quaternion{c.x, c.y, c.z, 1.0f + cosine});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Math::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    return Normalize(FromGlm(glm::slerp(Normalize(a).ToGlm(), Normalize(b).ToGlm(), t)));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Math::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;  // the short way round
    float s = 1.0f - t;
    float u = t * sign;
    return Normalize(
        Quaternion{a.x * s + b.x * u, a.y * s + b.y * u, a.z * s + b.z * u, a.w * s + b.w * u});
}

Quaternion Quaternion::Inverse(const Quaternion& rotation) {
    return FromGlm(glm::inverse(rotation.ToGlm()));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    float dot = Math::Min(std::fabs(Dot(a, b)), 1.0f);
    return dot > kEqualDot ? 0.0f : std::acos(dot) * 2.0f * Math::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Math::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    float length = std::sqrt(Dot(q, q));
    if (length < 1e-6f) return identity;
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace engine
