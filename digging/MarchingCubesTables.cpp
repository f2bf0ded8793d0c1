#include "digging/MarchingCubesTables.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

namespace Burrowix {

namespace {

using engine::Vector3;

constexpr std::array<std::array<int, 2>, 12> kEdgeCorners{{{0, 1},
                                                           {1, 2},
                                                           {2, 3},
                                                           {3, 0},
                                                           {4, 5},
                                                           {5, 6},
                                                           {6, 7},
                                                           {7, 4},
                                                           {0, 4},
                                                           {1, 5},
                                                           {2, 6},
                                                           {3, 7}}};

const std::array<Vector3, 8> kCorners{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 0, 1},
                                      Vector3{0, 0, 1}, Vector3{0, 1, 0}, Vector3{1, 1, 0},
                                      Vector3{1, 1, 1}, Vector3{0, 1, 1}};

// The six faces, each as its corners in order round the face. The direction of the
// walk doesn't matter for the loops (each cube edge is walked both ways by its two
// faces); the triangles are turned outward afterwards.
constexpr std::array<std::array<int, 4>, 6> kFaces{
    {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}}};

int EdgeBetween(int a, int b) {
    for (int e = 0; e < 12; ++e)
        if ((kEdgeCorners[e][0] == a && kEdgeCorners[e][1] == b) ||
            (kEdgeCorners[e][0] == b && kEdgeCorners[e][1] == a))
            return e;
    assert(false);
    return -1;
}

Vector3 Midpoint(int edge) {
    return (kCorners[kEdgeCorners[edge][0]] + kCorners[kEdgeCorners[edge][1]]) * 0.5f;
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A triangle lying in one of the cube's faces would be met again by the neighbouring
// cell; fans are started where none does.
bool InCubeFace(int e0, int e1, int e2) {
    const Vector3 a = Midpoint(e0), b = Midpoint(e1), c = Midpoint(e2);
    for (int axis = 0; axis < 3; ++axis)
        if (a[axis] == b[axis] && b[axis] == c[axis] && (a[axis] == 0.0f || a[axis] == 1.0f))
            return true;
    return false;
}

int FacedTriangles(const std::vector<int>& loop, size_t start) {
    int count = 0;
    const size_t n = loop.size();
    for (size_t i = 1; i + 1 < n; ++i)
        count += InCubeFace(loop[start], loop[(start + i) % n], loop[(start + i + 1) % n]);
    return count;
}

std::array<int32_t, 256> BuildEdgeTable() {
    std::array<int32_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        for (int e = 0; e < 12; ++e) {
            const bool a = (c >> kEdgeCorners[e][0]) & 1;
            const bool b = (c >> kEdgeCorners[e][1]) & 1;
            if (a != b) table[c] |= 1 << e;
        }
    return table;
}

// Builds the case table from the faces: on each face the surface runs between the
// crossed edges that bound each run of inside corners (inside corners that only touch
// diagonally stay apart, the same on both cubes sharing the face, so neighbouring
// cells never crack). The face segments close into loops round the cube, and each
// loop is fanned into triangles wound so that (b - a) x (c - a) points out of the solid.
std::array<int32_t, 4096> BuildTriTable() {
    std::array<int32_t, 4096> table;
    table.fill(-1);
    for (int c = 1; c < 255; ++c) {
        auto inside = [c](int corner) { return ((c >> corner) & 1) != 0; };
        std::array<int, 12> next;
        next.fill(-1);
        for (const auto& face : kFaces) {
            for (int k = 0; k < 4; ++k) {
                const int prev = face[(k + 3) % 4], cur = face[k];
                if (inside(prev) || !inside(cur)) continue;
                // An inside run starts at cur: find where it ends.
                int m = k;
                while (inside(face[(m + 1) % 4]))
                    m = (m + 1) % 4;
                const int entry = EdgeBetween(prev, cur);
                const int exit = EdgeBetween(face[m], face[(m + 1) % 4]);
                next[exit] = entry;
            }
        }
        int written = 0;
        std::array<bool, 12> used{};
        for (int start = 0; start < 12; ++start) {
            if (next[start] < 0 || used[start]) continue;
            std::vector<int> loop;
            for (int e = start; !used[e]; e = next[e]) {
                used[e] = true;
                loop.push_back(e);
            }
            // Outward: from the inside corner of each crossed edge towards its midpoint.
            Vector3 outward;
            Vector3 normal;
            for (size_t i = 0; i < loop.size(); ++i) {
                const int e = loop[i];
                const int in = inside(kEdgeCorners[e][0]) ? kEdgeCorners[e][0] : kEdgeCorners[e][1];
                outward = outward + (Midpoint(e) - kCorners[in]);
                const Vector3 a = Midpoint(e), b = Midpoint(loop[(i + 1) % loop.size()]);
                normal = normal + Cross(a, b);
            }
            const bool reverse = Dot(normal, outward) < 0;
            size_t fan = 0;
            for (size_t s = 1; s < loop.size(); ++s)
                if (FacedTriangles(loop, s) < FacedTriangles(loop, fan)) fan = s;
            std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(fan), loop.end());
            assert(FacedTriangles(loop, 0) == 0);
            for (size_t i = 1; i + 1 < loop.size(); ++i) {
                assert(written + 3 <= 15);
                table[c * 16 + written++] = loop[0];
                table[c * 16 + written++] = loop[reverse ? i + 1 : i];
                table[c * 16 + written++] = loop[reverse ? i : i + 1];
            }
        }
    }
    return table;
}

}  // namespace

const std::array<int32_t, 256> MarchingCubesTables::ConstEdgeTable = BuildEdgeTable();
const std::array<int32_t, 4096> MarchingCubesTables::ConstTriTable = BuildTriTable();
const std::array<engine::Vector3, 8> MarchingCubesTables::ConstCorners = kCorners;
const std::array<std::array<int, 2>, 12> MarchingCubesTables::EdgeCorners = kEdgeCorners;

}  // namespace Burrowix
