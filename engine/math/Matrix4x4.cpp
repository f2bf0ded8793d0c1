/*
 * Builds 4x4 transforms and takes them apart again, leaving inversion, transposition, determinants
 * and projections to glm. ToGlm and FromGlm copy the sixteen floats across that boundary. TRS
 * starts from Rotate and adds scale and position; lossyScale and rotation read those parts back,
 * rotation dividing by the signed scale that lossyScale returns. The two must therefore agree on
 * which axis carries a mirror.
 */
#include "engine/math/Matrix4x4.h"

#include <cstring>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

namespace engine {

glm::mat4 Matrix4x4::ToGlm() const {
    glm::mat4 out;
    static_assert(sizeof(out) == sizeof(m));
    std::memcpy(&out[0][0], m, sizeof(m));  // both are column-major
    return out;
}

Matrix4x4 Matrix4x4::FromGlm(const glm::mat4& matrix) {
    Matrix4x4 out;
    std::memcpy(out.m, &matrix[0][0], sizeof(out.m));
    return out;
}

Matrix4x4 Matrix4x4::inverse() const {
    float det = determinant();
    // Only an exactly zero, infinite or NaN determinant is turned away, so a nearly singular
    // matrix still gets inverted, with large entries.
    if (det == 0.0f || !std::isfinite(det)) return zero;
    return FromGlm(glm::inverse(ToGlm()));
}

Matrix4x4 Matrix4x4::transpose() const {
    return FromGlm(glm::transpose(ToGlm()));
}

float Matrix4x4::determinant() const {
    return glm::determinant(ToGlm());
}

bool Matrix4x4::isIdentity() const {
    // Compares bytes, so it is stricter than operator==: an entry of -0.0f or a tiny rounding
    // error makes this false.
    return std::memcmp(m, identity.m, sizeof(m)) == 0;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const {
    Vector4 p = *this * Vector4{point.x, point.y, point.z, 1.0f};
    float inverseW = 1.0f / p.w;
    return {p.x * inverseW, p.y * inverseW, p.z * inverseW};
}

Vector3 Matrix4x4::lossyScale() const {
    Vector3 scale{Vector3(GetColumn(0)).magnitude(), Vector3(GetColumn(1)).magnitude(),
                  Vector3(GetColumn(2)).magnitude()};
    // Column lengths are never negative, so the determinant's sign is what reveals a mirror.
    // Scale({1, -2, 3}) has determinant -6 and reads back as (-1, 2, 3).
    if (determinant() < 0.0f) scale.x = -scale.x;
    return scale;
}

Quaternion Matrix4x4::rotation() const {
    Vector3 scale = lossyScale();
    if (std::fabs(scale.x) < 1e-8f || std::fabs(scale.y) < 1e-8f || std::fabs(scale.z) < 1e-8f) {
        // A flattened axis carries no direction; rebuild the turn from the two that remain.
        return Quaternion::LookRotation(Vector3(GetColumn(2)), Vector3(GetColumn(1)));
    }
    // Dividing by the negative scale.x of a mirrored matrix turns that column round, leaving a
    // proper rotation, which quat_cast needs.
    glm::mat3 basis(Vector3(GetColumn(0) / scale.x).ToGlm(),
                    Vector3(GetColumn(1) / scale.y).ToGlm(),
                    Vector3(GetColumn(2) / scale.z).ToGlm());
    return Quaternion::Normalize(Quaternion::FromGlm(glm::quat_cast(basis)));
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation,
                         const Vector3& scale) {
    Matrix4x4 out = Rotate(rotation);
    for (int row = 0; row < 3; ++row) {
        // Scaling the columns equals Rotate * Scale without a full multiplication. With no
        // rotation, scale.x 2 and position.x 5, a point at x = 1 lands on 7.
        out(row, 0) *= scale.x;
        out(row, 1) *= scale.y;
        out(row, 2) *= scale.z;
    }
    out.SetColumn(3, Vector4{position.x, position.y, position.z, 1.0f});
    return out;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& offset) {
    Matrix4x4 out = identity;
    out.SetColumn(3, Vector4{offset.x, offset.y, offset.z, 1.0f});
    return out;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& rotation) {
    // The product of quaternion and vector assumes unit length; otherwise the axes would come out
    // distorted.
    Quaternion q = Quaternion::Normalize(rotation);
    Vector3 x = q * Vector3::right;
    Vector3 y = q * Vector3::up;
    Vector3 z = q * Vector3::forward;
    return {Vector4{x.x, x.y, x.z, 0.0f}, Vector4{y.x, y.y, y.z, 0.0f},
            Vector4{z.x, z.y, z.z, 0.0f}, Vector4{0.0f, 0.0f, 0.0f, 1.0f}};
}

Matrix4x4 Matrix4x4::Scale(const Vector3& scale) {
    Matrix4x4 out = identity;
    out(0, 0) = scale.x;
    out(1, 1) = scale.y;
    out(2, 2) = scale.z;
    return out;
}

Matrix4x4 Matrix4x4::Perspective(float fieldOfView, float aspect, float zNear, float zFar) {
    return FromGlm(glm::perspectiveRH_NO(fieldOfView * Math::Deg2Rad, aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
    return FromGlm(glm::orthoRH_NO(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

}  // namespace engine
