#pragma once

#include <cassert>

#include <glm/mat4x4.hpp>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

/// 4x4 float matrix acting on column vectors (M * v), stored column-major: m[column * 4 + row].
/// Matrices compose right to left: (A * B) applies B first.
struct Matrix4x4 {
    float m[16] = {};

    constexpr Matrix4x4() = default;
    /// The four columns.
    constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2,
                        const Vector4& column3)
        : m{column0.x, column0.y, column0.z, column0.w, column1.x, column1.y,
            column1.z, column1.w, column2.x, column2.y, column2.z, column2.w,
            column3.x, column3.y, column3.z, column3.w} {}

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    constexpr float& operator()(int row, int column) {
        assert(row >= 0 && row < 4 && column >= 0 && column < 4);
        return m[column * 4 + row];
    }
    constexpr float operator()(int row, int column) const {
        assert(row >= 0 && row < 4 && column >= 0 && column < 4);
        return m[column * 4 + row];
    }
    /// Column-major index 0..15.
    constexpr float& operator[](int index) {
        assert(index >= 0 && index < 16);
        return m[index];
    }
    constexpr float operator[](int index) const {
        assert(index >= 0 && index < 16);
        return m[index];
    }

    constexpr Vector4 GetColumn(int index) const {
        assert(index >= 0 && index < 4);
        return {m[index * 4], m[index * 4 + 1], m[index * 4 + 2], m[index * 4 + 3]};
    }
    constexpr Vector4 GetRow(int index) const {
        assert(index >= 0 && index < 4);
        return {m[index], m[4 + index], m[8 + index], m[12 + index]};
    }
    constexpr void SetColumn(int index, const Vector4& column) {
        assert(index >= 0 && index < 4);
        m[index * 4] = column.x;
        m[index * 4 + 1] = column.y;
        m[index * 4 + 2] = column.z;
        m[index * 4 + 3] = column.w;
    }
    constexpr void SetRow(int index, const Vector4& row) {
        assert(index >= 0 && index < 4);
        m[index] = row.x;
        m[4 + index] = row.y;
        m[8 + index] = row.z;
        m[12 + index] = row.w;
    }

    /// Inverse; the zero matrix when this one is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const;

    /// Full projective transform of a point (divides by w).
    Vector3 MultiplyPoint(const Vector3& point) const;
    /// Affine transform of a point (ignores the bottom row); the fast path for TRS matrices.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& point) const {
        return {m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12],
                m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13],
                m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14]};
    }
    /// Transforms a direction (no translation).
    constexpr Vector3 MultiplyVector(const Vector3& vector) const {
        return {m[0] * vector.x + m[4] * vector.y + m[8] * vector.z,
                m[1] * vector.x + m[5] * vector.y + m[9] * vector.z,
                m[2] * vector.x + m[6] * vector.y + m[10] * vector.z};
    }

    /// Translation part of an affine matrix.
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    /// Rotation part of a TRS matrix (scale removed; a mirrored matrix gives up its x axis).
    Quaternion rotation() const;
    /// Scale part of a TRS matrix: the lengths of the axis columns, x negative when mirrored.
    /// Only approximate when the matrix has shear.
    Vector3 lossyScale() const;
    void SetTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
        *this = TRS(position, rotation, scale);
    }

    /// Scales, then rotates, then translates.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& offset);
    static Matrix4x4 Rotate(const Quaternion& rotation);
    static Matrix4x4 Scale(const Vector3& scale);
    /// OpenGL-style projection: view space looks down -Z, clip depth -1..1. fieldOfView is the
    /// vertical angle in degrees; aspect is width / height.
    static Matrix4x4 Perspective(float fieldOfView, float aspect, float zNear, float zFar);
    /// OpenGL-style orthographic projection (view space looks down -Z, clip depth -1..1).
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar);
    /// Pose of an object at from facing to (+Z towards to, +Y towards up). Not a view matrix:
    /// invert it (and flip Z for the projections above) to get one.
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);

    glm::mat4 ToGlm() const;
    static Matrix4x4 FromGlm(const glm::mat4& matrix);
};

inline constexpr Matrix4x4 Matrix4x4::identity{Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0},
                                               Vector4{0, 0, 1, 0}, Vector4{0, 0, 0, 1}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

constexpr Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs) {
    Matrix4x4 out;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += lhs.m[k * 4 + row] * rhs.m[column * 4 + k];
            out.m[column * 4 + row] = sum;
        }
    }
    return out;
}

constexpr Vector4 operator*(const Matrix4x4& lhs, const Vector4& v) {
    return {lhs.m[0] * v.x + lhs.m[4] * v.y + lhs.m[8] * v.z + lhs.m[12] * v.w,
            lhs.m[1] * v.x + lhs.m[5] * v.y + lhs.m[9] * v.z + lhs.m[13] * v.w,
            lhs.m[2] * v.x + lhs.m[6] * v.y + lhs.m[10] * v.z + lhs.m[14] * v.w,
            lhs.m[3] * v.x + lhs.m[7] * v.y + lhs.m[11] * v.z + lhs.m[15] * v.w};
}

/// Equal when every column is equal as a Vector4 (closer than 1e-5).
constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.GetColumn(i) != b.GetColumn(i)) return false;
    }
    return true;
}
constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) {
    return !(a == b);
}

}  // namespace engine
