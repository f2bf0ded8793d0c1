#pragma once

#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {
class Material;
class MeshFilter;
}  // namespace engine

/// One combined mesh of a group: source filters that share one material set, with
/// their meshes placed relative to the group's origin.
class BatchClass {
public:
    /// At most this many vertices in one class (a mesh this large alone is a class).
    static constexpr int kVertexLimit = 64000;

    /// A class for filters with this material set; `hasMaterials` false for filters
    /// without a renderer.
    BatchClass(bool hasMaterials, const std::vector<engine::Ref<engine::Material>>& materials);

    bool hasMaterials() const { return hasMaterials_; }
    /// The material names the class was made for, slot by slot.
    const std::vector<std::string>& materialNames() const { return materialNames_; }
    /// The materials to draw the combined mesh with: those of the first source filter
    /// still drawing with this set (the first set's owner may be gone).
    std::vector<engine::Ref<engine::Material>> Materials() const;

    std::vector<engine::Ref<engine::MeshFilter>> Filters;
    /// One per filter, same order: the filter's mesh and its matrix.
    std::vector<engine::CombineInstance> combineInstances;
    int totalVertexAmount = 0;

    /// Same presence, same number and the same names slot by slot (a renderer's own
    /// copy of a material goes by the material's name).
    bool Matches(bool hasMaterials, const std::vector<engine::Ref<engine::Material>>& m) const;
    void AddFilter(engine::MeshFilter* filter, const engine::CombineInstance& entry);
    /// Removes the filter's first entry; false when it holds none.
    bool RemoveFilter(const engine::MeshFilter* filter);
    /// Drops the entries of filters destroyed without leaving the group first.
    void RemoveDestroyedFilters();

private:
    bool hasMaterials_;
    std::vector<std::string> materialNames_;
    std::vector<engine::Ref<engine::Material>> materials_;
};

/// The batch classes of one group, in order of creation.
class BatchData {
public:
    std::vector<BatchClass> renderesData;

    int Count() const { return static_cast<int>(renderesData.size()); }
    BatchClass& operator[](int index) { return renderesData.at(static_cast<size_t>(index)); }
    BatchClass& Add(BatchClass batchClass);
    /// The first class with this material set that stays below the vertex limit with
    /// `vertexCount` more; null when none does.
    BatchClass* Batchable(bool hasMaterials,
                          const std::vector<engine::Ref<engine::Material>>& materials,
                          int vertexCount);
};
