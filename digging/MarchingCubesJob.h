#pragma once

#include <cstdint>

#include "engine/jobs/NativeArray.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Burrowix {

/// The marching-cubes meshing job of one chunk. Its output record is shared by every
/// build (see NativeCollectionsPool).
struct MarchingCubesJob {
    /// Entries in every output and staging array of the meshing path.
    static constexpr int OutputCapacity = 65532;

    /// The job's output: each array holds OutputCapacity entries, uninitialised.
    struct Out {
        engine::NativeArray<engine::Vector3> outVertices;
        engine::NativeArray<engine::Vector3> outNormals;
        engine::NativeArray<uint32_t> outInfos;
        engine::NativeArray<int32_t> outTriangles;
        engine::NativeArray<engine::Vector2> outUV1s;
        engine::NativeArray<engine::Vector4> outColors;
        engine::NativeArray<engine::Vector4> outUV2s;
        engine::NativeArray<engine::Vector4> outUV3s;
        engine::NativeArray<engine::Vector4> outUV4s;

        /// Allocates the nine arrays for the life of the process.
        static Out New();
        void Dispose();
        bool IsCreated() const { return outVertices.IsCreated(); }
    };
};

}  // namespace Burrowix
