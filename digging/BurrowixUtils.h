#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "digging/Vector3i.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Burrowix {

/// Small helpers of the digging code: approximate comparisons, interpolation and
/// whole-file reading.
class Utils {
public:
    /// Every component differs by strictly less than 1e-5.
    static bool Approximately(const engine::Vector3& a, const engine::Vector3& b) {
        return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f &&
               std::fabs(a.z - b.z) < 1e-5f;
    }
    static bool Approximately(const glm::vec3& a, const glm::vec3& b);
    static bool Approximately(const engine::Color& a, const engine::Color& b);

    // Inline: the mesher calls these for every vertex and triangle.
    static engine::Vector3 Cross(const engine::Vector3& l, const engine::Vector3& r) {
        return {l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x};
    }
    static bool AreColinear(const engine::Vector3& a, const engine::Vector3& b,
                            const engine::Vector3& c) {
        return Approximately(Cross(b - a, c - a), engine::Vector3::zero);
    }
    /// Zero for a vector shorter than 1e-6.
    static engine::Vector3 Normalize(const engine::Vector3& vec) {
        // A float's square root rounds as the double one rounded to float does.
        const float length = std::sqrt(vec.x * vec.x + vec.y * vec.y + vec.z * vec.z);
        if (static_cast<double>(length) < 1e-6) return engine::Vector3::zero;
        return {vec.x / length, vec.y / length, vec.z / length};
    }

    /// f00 at (0, 0), f01 at (0, 1), f10 at (1, 0), f11 at (1, 1).
    static float BilinearInterpolate(float f00, float f01, float f10, float f11, float x, float y);
    /// Barycentric weights of p in the triangle abc; (-1, -1, -1) for a flat triangle.
    static engine::Vector3 TriangleInterpolate(const Vector2i& a, const Vector2i& b,
                                               const Vector2i& c, const Vector2i& p);
    static Vector2i Min(const Vector2i& a, const Vector2i& b, const Vector2i& c);
    static Vector2i Max(const Vector2i& a, const Vector2i& b, const Vector2i& c);

    /// The whole content of a local file ("file://" URIs included), or nothing when
    /// it is missing, empty or unreadable (the failure is logged, naming the file).
    static std::optional<std::vector<uint8_t>> GetBytes(const std::string& path);
};

/// The digging code's own log line.
struct D {
    static void Log(std::string_view message);
};

}  // namespace Burrowix
