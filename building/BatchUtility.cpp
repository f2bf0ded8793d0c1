/*
 * Turns a group's mesh filters into batch classes, keeps those classes current as filters come and
 * go, and builds one mesh from a class. For each filter, HandleRenders switches the source
 * renderer and reads its materials, CombineEntry records the mesh and its placement, and Batchable
 * picks the class, with a new one added when none fits. Combine reads just the stored entries, so
 * it can run later without touching the filters.
 */
#include "building/BatchUtility.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Transform.h"

using namespace engine;

namespace {
int VertexCountOf(const MeshFilter& filter) {
    const Mesh* mesh = filter.sharedMesh().get();
    return mesh ? mesh->vertexCount() : 0;
}
}  // namespace

// With value true the source stops drawing itself, since the combined mesh shows it instead.
// Without a renderer, materials is left as passed in.
bool BatchUtility::HandleRenders(MeshFilter& filter, bool value,
                                 std::vector<Ref<Material>>& materials) {
    auto* renderer = filter.GetComponent<MeshRenderer>();
    if (!renderer) return false;
    renderer->SetEnabled(!value);
    materials = renderer->sharedMaterials();
    return true;
}

CombineInstance BatchUtility::CombineEntry(const MeshFilter& filter) {
    // The filter's world matrix moved by minus its root's position: the combined mesh
    // lives at the group's origin.
    const Transform* t = filter.transform();
    // Only the root's position is taken off; its rotation and scale stay in the matrix. With the
    // root at (10, 0, 0) and the filter at (12, 0, 3), the translation becomes (2, 0, 3). The
    // combined mesh therefore lines up when drawn at the root's position without further rotation
    // or scale.
    Matrix4x4 m = t->localToWorldMatrix();
    const Vector3 root = t->root()->position();
    m(0, 3) -= root.x;
    m(1, 3) -= root.y;
    m(2, 3) -= root.z;
    CombineInstance entry;
    entry.mesh = filter.sharedMesh();
    entry.transform = m;
    return entry;
}

std::unique_ptr<BatchData> BatchUtility::CompileInitialBatchData(
    std::span<const Ref<MeshFilter>> filters, bool value) {
    auto data = std::make_unique<BatchData>();
    for (const auto& f : filters) {
        MeshFilter* filter = f.get();
        if (!filter) continue;
        const CombineInstance entry = CombineEntry(*filter);
        std::vector<Ref<Material>> materials;
        const bool hasMaterials = HandleRenders(*filter, value, materials);
        BatchClass* target = data->Batchable(hasMaterials, materials, VertexCountOf(*filter));
        // The pointer is used at once and looked up anew for the next filter, because Add may move
        // the classes in memory.
        if (!target) target = &data->Add(BatchClass(hasMaterials, materials));
        target->AddFilter(filter, entry);
    }
    return data;
}

void BatchUtility::UpdateBatchData(std::span<const Ref<MeshFilter>> filters, bool add,
                                   BatchData& batchData) {
    if (add) {
        for (const auto& f : filters) {
            MeshFilter* filter = f.get();
            // Unlike the initial build, filters without a renderer are skipped here.
            if (!filter || !filter->GetComponent<MeshRenderer>()) continue;
            std::vector<Ref<Material>> materials;
            HandleRenders(*filter, true, materials);
            BatchClass* target = batchData.Batchable(true, materials, VertexCountOf(*filter));
            const CombineInstance entry = CombineEntry(*filter);
            if (!target) target = &batchData.Add(BatchClass(true, materials));
            target->AddFilter(filter, entry);
        }
        return;
    }
    // Removal searches each class, as the filter's materials may no longer match the class that
    // holds it. Renderers are not switched back on, and a class left without filters stays in the
    // list.
    for (const auto& f : filters) {
        const MeshFilter* filter = f.get();
        if (!filter) continue;
        for (BatchClass& c : batchData.renderesData)
            c.RemoveFilter(filter);
    }
}

std::unique_ptr<Mesh> BatchUtility::Combine(const BatchClass& batchClass) {
    auto mesh = std::make_unique<Mesh>();
    std::vector<CombineInstance> entries;
    entries.reserve(batchClass.combineInstances.size());
    size_t total = 0;
    for (const CombineInstance& e : batchClass.combineInstances) {
        // Dropping missing meshes here keeps entries in step with the combined vertex order, on
        // which the offsets below depend.
        if (!e.mesh) continue;
        entries.push_back(e);
        entries.back().subMeshIndex = 0;
        total += static_cast<size_t>(e.mesh->vertexCount());
    }
    // 16-bit indices cannot address more vertices. A class normally stays below this, but a single
    // large mesh can exceed it.
    if (total > 65535) mesh->SetIndexFormat(IndexFormat::UInt32);
    // Every source's vertices, placed; the index lists are laid out per slot below.
    mesh->CombineMeshes(entries, true, true);

    const int slots = batchClass.hasMaterials()
                          ? std::max<int>(1, static_cast<int>(batchClass.materialNames().size()))
                          : 1;
    std::vector<std::vector<int>> indices(static_cast<size_t>(slots));
    int offset = 0;
    for (const CombineInstance& e : entries) {
        const Mesh& source = *e.mesh;
        for (int s = 0; s < source.subMeshCount(); ++s) {
            // Extra sub-meshes share the last slot: with two slots, sub-mesh 2 goes to slot min(2,
            // 1) = 1.
            auto& into = indices[static_cast<size_t>(std::min(s, slots - 1))];
            for (int i : source.GetTriangles(s))
                into.push_back(i + offset);
        }
        // Shifts the next source past the vertices already used. After a source of 24 vertices,
        // index 5 of the next one becomes 29.
        offset += source.vertexCount();
    }
    // Replaces the merged index layout. A slot without triangles still gets its empty list, so
    // slot numbers stay aligned with the materials.
    mesh->SetSubMeshCount(slots);
    for (int s = 0; s < slots; ++s)
        mesh->SetTriangles(indices[static_cast<size_t>(s)], s);
    return mesh;
}
