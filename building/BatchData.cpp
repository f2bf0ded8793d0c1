/*
 * Sorts mesh filters into classes that can each be drawn as one combined mesh, and keeps a vertex
 * total per class. Batchable looks for a class with matching materials and enough room; when it
 * finds none, the caller makes one with Add and then fills it through AddFilter. Filters and
 * combineInstances are parallel lists, so each insertion or removal has to touch both at the same
 * index.
 */
#include "building/BatchData.h"

#include <string_view>

#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {
// A renderer's own copy of a material is named after it with " (Instance)"; parts
// drawing the same material batch together whether or not they made their copy.
std::string NameOf(const Ref<Material>& m) {
    // A null material gives an empty name, so two empty slots match. The loop strips repeated
    // suffixes: "Wood (Instance) (Instance)" becomes "Wood".
    if (!m) return {};
    static constexpr std::string_view kCopy = " (Instance)";
    std::string name = m->name();
    while (name.ends_with(kCopy))
        name.erase(name.size() - kCopy.size());
    return name;
}

int VertexCountOf(const CombineInstance& entry) {
    const Mesh* mesh = entry.mesh.get();
    return mesh ? mesh->vertexCount() : 0;
}
}  // namespace

BatchClass::BatchClass(bool hasMaterials, const std::vector<Ref<Material>>& materials)
    : hasMaterials_(hasMaterials), materials_(materials) {
    // Names are taken once, so matching does not depend on the original materials staying alive.
    for (const auto& m : materials)
        materialNames_.push_back(NameOf(m));
}

std::vector<Ref<Material>> BatchClass::Materials() const {
    for (const auto& f : Filters) {
        const MeshFilter* filter = f.get();
        if (!filter) continue;
        if (const auto* r = filter->GetComponent<MeshRenderer>()) {
            // A filter whose renderer has since changed materials is passed over, because its new
            // set would draw the whole class wrongly.
            if (Matches(true, r->sharedMaterials())) return r->sharedMaterials();
        }
    }
    return materials_;
}

bool BatchClass::Matches(bool hasMaterials, const std::vector<Ref<Material>>& m) const {
    if (hasMaterials != hasMaterials_) return false;
    if (!hasMaterials) return true;
    if (m.size() != materialNames_.size()) return false;
    // Slot order counts: materials A, B do not match B, A, since triangles are assigned by slot
    // number.
    for (size_t i = 0; i < m.size(); ++i) {
        if (NameOf(m[i]) != materialNames_[i]) return false;
    }
    return true;
}

void BatchClass::AddFilter(MeshFilter* filter, const CombineInstance& entry) {
    Filters.emplace_back(filter);
    combineInstances.push_back(entry);
    totalVertexAmount += VertexCountOf(entry);
}

bool BatchClass::RemoveFilter(const MeshFilter* filter) {
    for (size_t i = 0; i < Filters.size(); ++i) {
        if (Filters[i].get() != filter) continue;
        // The mesh as it is now; a filter whose mesh is gone takes nothing off.
        const Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
        totalVertexAmount -= mesh ? mesh->vertexCount() : 0;
        Filters.erase(Filters.begin() + static_cast<std::ptrdiff_t>(i));
        combineInstances.erase(combineInstances.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

void BatchClass::RemoveDestroyedFilters() {
    // Walks from the end so that an erase shifts only entries already visited. The vertex count
    // comes from the stored entry because the filter can no longer be asked.
    for (size_t i = Filters.size(); i-- > 0;) {
        if (Filters[i]) continue;
        totalVertexAmount -= VertexCountOf(combineInstances[i]);
        Filters.erase(Filters.begin() + static_cast<std::ptrdiff_t>(i));
        combineInstances.erase(combineInstances.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

BatchClass& BatchData::Add(BatchClass batchClass) {
    renderesData.push_back(std::move(batchClass));
    // The reference points into the vector, so a later Add may invalidate it.
    return renderesData.back();
}

BatchClass* BatchData::Batchable(bool hasMaterials, const std::vector<Ref<Material>>& materials,
                                 int vertexCount) {
    for (BatchClass& c : renderesData) {
        // The comparison is strict: a class holding 63000 vertices accepts 999 more but not 1000,
        // which would reach 64000.
        if (c.Matches(hasMaterials, materials) &&
            vertexCount + c.totalVertexAmount < BatchClass::kVertexLimit)
            return &c;
    }
    return nullptr;
}
