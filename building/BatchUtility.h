#pragma once

#include <memory>
#include <span>
#include <vector>

#include "building/BatchData.h"

namespace engine {
class Material;
class MeshFilter;
}  // namespace engine

/// Builds and updates the batch classes of a group, and makes their combined meshes.
class BatchUtility {
public:
    /// Every filter into a new set of classes; `value` switches each source renderer off.
    static std::unique_ptr<BatchData> CompileInitialBatchData(
        std::span<const engine::Ref<engine::MeshFilter>> filters, bool value);
    /// Adds filters that have a renderer (switching it off), or removes filters.
    static void UpdateBatchData(std::span<const engine::Ref<engine::MeshFilter>> filters, bool add,
                                BatchData& batchData);
    /// The renderer's enabled flag set to !value; false (and nothing set) when the filter's
    /// object has no mesh renderer. `materials` gets the renderer's materials.
    static bool HandleRenders(engine::MeshFilter& filter, bool value,
                              std::vector<engine::Ref<engine::Material>>& materials);
    /// The filter's mesh with its matrix relative to its root object's position.
    static engine::CombineInstance CombineEntry(const engine::MeshFilter& filter);
    /// One mesh from a class's entries, with one sub-mesh per material slot: sub-mesh k
    /// of every source goes to slot k (extra sub-meshes into the last slot), so parts
    /// of several materials keep all their triangles.
    static std::unique_ptr<engine::Mesh> Combine(const BatchClass& batchClass);
    static bool isVertexOverLimit(int amount) { return amount > BatchClass::kVertexLimit - 1; }
};
