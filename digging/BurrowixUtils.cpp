/*
 * Compares vectors and colours within a small tolerance, interpolates over squares and triangles,
 * finds the corners of a triangle's bounding box and reads whole files. The functions keep no
 * state between calls and can be used in any order. Degenerate triangles and unusable files are
 * reported through the return value.
 */
#include "digging/BurrowixUtils.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Debug.h"
#include "engine/io/File.h"

namespace Burrowix {

namespace {
constexpr float kEpsilon = 1e-5f;
// NaN is near nothing, and two equal infinities are not near each other either, as their
// difference is NaN.
bool Near(float a, float b) {
    return std::fabs(a - b) < kEpsilon;
}
}  // namespace

bool Utils::Approximately(const glm::vec3& a, const glm::vec3& b) {
    return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}

bool Utils::Approximately(const engine::Color& a, const engine::Color& b) {
    return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b) && Near(a.a, b.a);
}

float Utils::BilinearInterpolate(float f00, float f01, float f10, float f11, float x, float y) {
    // Blends along y on both sides, then along x. Corners 0, 2, 4, 6 at x 0.25, y 0.5 give 0.75 *
    // 1 + 0.25 * 5 = 2. Inputs outside 0 to 1 extrapolate.
    return (1 - x) * (f00 * (1 - y) + f01 * y) + x * (f10 * (1 - y) + f11 * y);
}

engine::Vector3 Utils::TriangleInterpolate(const Vector2i& a, const Vector2i& b, const Vector2i& c,
                                           const Vector2i& p) {
    // Twice the signed area of the triangle; either winding works, as the sign cancels in the
    // divisions. For a (0,0), b (4,0), c (0,4) and p (1,1) it is 16, and the weights are 0.5, 0.25
    // and 0.25.
    const int32_t det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    // Real weights add up to 1, so this result, adding up to -3, cannot be mistaken for one.
    if (det == 0) return {-1, -1, -1};
    const double w1 =
        static_cast<double>((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / det;
    const double w2 =
        static_cast<double>((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / det;
    return {static_cast<float>(w1), static_cast<float>(w2), static_cast<float>(1 - w1 - w2)};
}

Vector2i Utils::Min(const Vector2i& a, const Vector2i& b, const Vector2i& c) {
    return {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y})};
}

Vector2i Utils::Max(const Vector2i& a, const Vector2i& b, const Vector2i& c) {
    return {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
}

std::optional<std::vector<uint8_t>> Utils::GetBytes(const std::string& path) {
    // Packaged data is a plain folder here, so every path is a local file; a
    // "file://" URI names one too.
    std::string local = path;
    constexpr std::string_view fileScheme = "file://";
    if (std::string_view(local).starts_with(fileScheme)) local.erase(0, fileScheme.size());
    // A missing file is an ordinary outcome and is not logged, unlike a failed read.
    if (!engine::File::Exists(local)) return std::nullopt;
    std::string error;
    auto bytes = engine::File::ReadAllBytes(local, &error);
    if (!bytes) {
        engine::Debug::LogError("Failed to load URI '" + path + "' with error: " + error);
        return std::nullopt;
    }
    // A returned value therefore holds at least one byte.
    if (bytes->empty()) return std::nullopt;
    return bytes;
}

void D::Log(std::string_view message) {
    engine::Debug::Log(message);
}

}  // namespace Burrowix
