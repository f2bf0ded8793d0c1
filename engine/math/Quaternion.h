#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/math/Vector3.h"

namespace engine {

/// Rotation as a unit quaternion.
///
/// Coordinates follow the game's data: +X right, +Y up, +Z forward (left-handed), so
/// `q * Vector3::forward` is where an object rotated by q faces, and a positive angle about an
/// axis turns clockwise when looking along that axis (Euler(0, 90, 0) turns forward to right).
/// Euler angles are degrees applied about Z first, then X, then Y, all about the fixed world
/// axes: Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    static const Quaternion identity;

    constexpr float& operator[](int index) {
        assert(index >= 0 && index < 4);
        return index == 0 ? x : (index == 1 ? y : (index == 2 ? z : w));
    }
    constexpr float operator[](int index) const {
        assert(index >= 0 && index < 4);
        return index == 0 ? x : (index == 1 ? y : (index == 2 ? z : w));
    }
    constexpr void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    /// Degrees, each in [0, 360). At the poles (x = +-90) all of the turn is put in y, z = 0.
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees) { *this = Euler(degrees); }
    /// Unit-length copy; identity when the quaternion is about zero.
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    /// angleDegrees in [0, 360]; axis is unit length ((1, 0, 0) for no rotation).
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const;
    void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up) {
        *this = LookRotation(view, up);
    }
    void SetFromToRotation(const Vector3& fromDirection, const Vector3& toDirection) {
        *this = FromToRotation(fromDirection, toDirection);
    }

    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion Euler(const Vector3& degrees) {
        return Euler(degrees.x, degrees.y, degrees.z);
    }
    /// Axis need not be unit length; a zero axis gives identity.
    static Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
    /// Faces forward with the top towards upwards (as far as forward allows). Identity for a zero
    /// forward; when upwards is parallel to forward the shortest turn from +Z is used.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up);
    /// Shortest turn taking fromDirection to toDirection; opposite directions give a 180 degree
    /// turn about some perpendicular axis. Identity when either is zero.
    static Quaternion FromToRotation(const Vector3& fromDirection, const Vector3& toDirection);
    /// t is clamped to 0..1; takes the short way round.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Normalised linear interpolation, cheaper than Slerp. t is clamped to 0..1.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Inverse(const Quaternion& rotation);
    /// Angle in degrees (0..180) between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Turns from towards to by at most maxDegreesDelta (negative turns away).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to,
                                    float maxDegreesDelta);
    static Quaternion Normalize(const Quaternion& q);

    glm::quat ToGlm() const { return glm::quat(w, x, y, z); }
    static Quaternion FromGlm(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

/// Applies rhs first, then lhs.
constexpr Quaternion operator*(const Quaternion& lhs, const Quaternion& rhs) {
    return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
            lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
            lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
            lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}

/// Rotates point by rotation (which should be unit length).
constexpr Vector3 operator*(const Quaternion& rotation, const Vector3& point) {
    // v' = v + 2w(u x v) + 2u x (u x v), u = (x, y, z)
    Vector3 u{rotation.x, rotation.y, rotation.z};
    Vector3 t = 2.0f * Vector3::Cross(u, point);
    return point + rotation.w * t + Vector3::Cross(u, t);
}

/// Equal when they describe (almost) the same rotation; q and -q count as equal.
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
    float dot = Quaternion::Dot(a, b);
    return (dot < 0.0f ? -dot : dot) > 1.0f - 1e-6f;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) {
    return !(a == b);
}

}  // namespace engine
