#pragma once

#include <array>
#include <cstdint>

#include "engine/math/Vector3.h"

namespace Burrowix {

/// The marching-cubes case tables, with corners numbered 0..3 round the bottom face
/// from the origin and 4..7 above them, and edges 0..3 bottom, 4..7 top, 8..11 upright.
struct MarchingCubesTables {
    /// Per cube case (bit i set: corner i inside), the edges the surface crosses.
    static const std::array<int32_t, 256> ConstEdgeTable;
    /// Per cube case, up to five triangles as edge triples, ended by -1 (16 per case).
    static const std::array<int32_t, 4096> ConstTriTable;
    /// The unit cube's corners in corner order.
    static const std::array<engine::Vector3, 8> ConstCorners;
    /// The two corners each edge joins.
    static const std::array<std::array<int, 2>, 12> EdgeCorners;
};

}  // namespace Burrowix
