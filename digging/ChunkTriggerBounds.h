#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

/// The box, in chunk-local units, that a chunk's solid reaches; kept with the chunk's
/// voxels and stored in its metadata file. Virgin until the first point extends it.
struct ChunkTriggerBounds {
    /// The upper limit of the box.
    engine::Vector3 maxMax;
    bool initialized = false;
    engine::Vector3 min;
    engine::Vector3 max;

    /// The lower limit of the box.
    static const engine::Vector3 MinMin;

    ChunkTriggerBounds() = default;
    /// A virgin record for a chunk of sizeOfMesh cells.
    ChunkTriggerBounds(const engine::Vector3& heightmapScale, float sizeOfMesh);
    /// A record as read from a metadata file.
    ChunkTriggerBounds(bool virgin, const engine::Vector3& minimum, const engine::Vector3& maximum,
                       const engine::Vector3& heightmapScale, float sizeOfMesh);

    bool IsVirgin() const { return !initialized; }
    const engine::Vector3& Min() const { return min; }
    const engine::Vector3& Max() const { return max; }
    /// Grows the box to hold p, clamped to MinMin..maxMax.
    void ExtendIfNeeded(const engine::Vector3& p);
    engine::Bounds ToBounds() const;
};
