#pragma once

#include <cstdint>
#include <optional>

#include "digging/MarchingCubesJob.h"
#include "engine/jobs/NativeArray.h"
#include "engine/math/Vector3.h"

namespace Burrowix {

/// The meshing buffers made once and reused by every chunk build: the shared job
/// output and native copies of the case tables. Main thread only; one build at a time.
class NativeCollectionsPool {
public:
    /// The pool, made on first use (and again after Destroy).
    static NativeCollectionsPool& Instance();
    /// Frees the pool's arrays and the pool itself (done at shutdown).
    static void Destroy();

    /// The same record every call until Dispose.
    const MarchingCubesJob::Out& GetMCOut();
    const engine::NativeArray<int32_t>& GetMCEdgeTable();
    const engine::NativeArray<int32_t>& GetMCTriTable();
    const engine::NativeArray<engine::Vector3>& GetMCCorners();
    /// Scratch for the meshing job's corner normals: at least `count` entries, kept and
    /// grown as needed (so its pages are touched once, not at every chunk).
    const engine::NativeArray<engine::Vector3>& GetMCCornerNormals(int count);
    /// Frees every array held; the next Get makes fresh ones.
    void Dispose();

    ~NativeCollectionsPool() { Dispose(); }

private:
    std::optional<MarchingCubesJob::Out> mcOut;
    std::optional<engine::NativeArray<int32_t>> mcEdgeTable;
    std::optional<engine::NativeArray<int32_t>> mcTriTable;
    std::optional<engine::NativeArray<engine::Vector3>> mcCorners;
    std::optional<engine::NativeArray<engine::Vector3>> mcCornerNormals;
};

}  // namespace Burrowix
