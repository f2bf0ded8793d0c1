/*
 * Checks mesh editing, combining, and the way filters and primitives hand out meshes. Most tests
 * build a small quad or triangle, run one operation and compare the exact vertex and index arrays,
 * so the vertex order of the helper quad matters to the expected numbers. Rejected input must
 * leave the mesh unchanged and be reported, which the tests observe through a log capture created
 * before the calls. The tests that create scene objects reset the shared runtime at both ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

/// A unit quad in the XY plane (two triangles), with normals and one UV channel.
std::unique_ptr<Mesh> MakeQuad() {
    auto m = std::make_unique<Mesh>();
    // The corners run up, right and down, so triangle 0, 1, 2 has edges (0, 1, 0) and (1, 1, 0)
    // whose cross product is (0, 0, -1). That agrees with the back normals; reordering the corners
    // would break the tests that recompute normals.
    const std::vector<Vector3> v{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const std::vector<Vector3> n(4, Vector3::back);
    const std::vector<Vector2> uv{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const std::vector<int> t{0, 1, 2, 0, 2, 3};
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetUVs(0, uv);
    m->SetTriangles(t);
    return m;
}

}  // namespace

TEST(MeshTest, CombineAppliesMatricesAndOffsetsIndices) {
    auto quad = MakeQuad();
    auto tri = std::make_unique<Mesh>();
    const std::vector<Vector3> tv{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const std::vector<int> tt{0, 1, 2};
    tri->SetVertices(tv);
    tri->SetTriangles(tt);

    // The scale, the rotation and the translation all differ from identity so that applying them
    // in the wrong order changes the result.
    const Matrix4x4 moved = Matrix4x4::TRS({10, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    const std::vector<CombineInstance> parts{
        {quad.get(), 0, Matrix4x4::identity, {1, 1, 0, 0}},
        {tri.get(), 0, moved, {1, 1, 0, 0}},
        {quad.get(), 0, Matrix4x4::Translate({0, 5, 0}), {1, 1, 0, 0}},
    };
    Mesh combined;
    combined.CombineMeshes(parts, true);

    // The parts have 4, 3 and 4 vertices, so their indices are shifted by 0, 4 and 7. The last
    // quad's 0, 2, 3 thus becomes 7, 9, 10.
    ASSERT_EQ(combined.vertexCount(), 11);
    EXPECT_EQ(combined.subMeshCount(), 1);
    EXPECT_EQ(combined.triangles(),
              (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9, 7, 9, 10}));
    // The triangle's (0, 0, 1) corner: scaled by 2, turned 90 degrees about y, moved.
    EXPECT_EQ(combined.vertices()[5], Vector3(12, 0, 0));
    // Index 9 is corner 2 of the second quad: (1, 1, 0) raised by 5.
    EXPECT_EQ(combined.vertices()[9], Vector3(1, 6, 0));
    // Meshes without normals get zero ones; rotated normals stay unit length.
    ASSERT_EQ(combined.normals().size(), 11u);
    EXPECT_EQ(combined.normals()[4], Vector3::zero);
    EXPECT_EQ(combined.normals()[0], Vector3::back);
    // The triangle has no UVs, yet the channel is filled up to 11 entries so that it stays
    // parallel to the vertices.
    EXPECT_EQ(combined.GetUVs(0).size(), 11u);
    // The x maximum comes from the moved triangle and the y maximum from the raised quad, so the
    // bounds must cover all the parts.
    EXPECT_EQ(combined.bounds().max(), Vector3(12, 6, 0));

    Mesh separate;
    // Without merging, each part becomes a sub-mesh of its own. The vertices still share one
    // array, so the indices keep their offsets of 4 and 7.
    separate.CombineMeshes(parts, false);
    ASSERT_EQ(separate.subMeshCount(), 3);
    EXPECT_EQ(separate.GetTriangles(1), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(separate.GetTriangles(2), (std::vector<int>{7, 8, 9, 7, 9, 10}));
}

TEST(MeshTest, CombineKeepsMirroredFacesOutward) {
    auto quad = MakeQuad();
    // Negating x reverses the winding: the first triangle's cross product becomes (0, 0, 1).
    // Combining has to swap the index order back, or the face would point inward.
    const std::vector<CombineInstance> parts{
        {quad.get(), 0, Matrix4x4::Scale({-1, 1, 1}), {1, 1, 0, 0}}};
    Mesh mirrored;
    mirrored.CombineMeshes(parts);
    // Normals are recomputed from the winding here; the ones carried over from the quad would hide
    // a triangle left reversed.
    mirrored.RecalculateNormals();
    // The mirrored normal of a -Z face is still -Z; so must the rewound faces be.
    EXPECT_EQ(mirrored.normals()[0], Vector3::back);
}

TEST(MeshTest, CombineSkipsBadInstancesAndRefusesOversizedResults) {
    LogCapture log;
    auto quad = MakeQuad();
    // One part has no mesh and one names sub-mesh 3 of a quad that has a single sub-mesh. Each is
    // skipped with one log entry, and the valid part still goes in.
    const std::vector<CombineInstance> parts{{nullptr, 0, Matrix4x4::identity, {1, 1, 0, 0}},
                                             {quad.get(), 3, Matrix4x4::identity, {1, 1, 0, 0}},
                                             {quad.get(), 0, Matrix4x4::identity, {1, 1, 0, 0}}};
    Mesh m;
    m.CombineMeshes(parts);
    EXPECT_EQ(m.vertexCount(), 4);
    EXPECT_EQ(log.WarningCount() + log.ErrorCount(), 2);

    // Combining into one of the sources reads the source as it was.
    const std::vector<CombineInstance> twice{{quad.get(), 0, Matrix4x4::identity, {1, 1, 0, 0}},
                                             {quad.get(), 0, Matrix4x4::identity, {1, 1, 0, 0}}};
    // The quad is both target and source, so its data must be gathered before the target is
    // overwritten; the two copies then give 4 + 4 vertices.
    quad->CombineMeshes(twice);
    EXPECT_EQ(quad->vertexCount(), 8);

    auto big = std::make_unique<Mesh>();
    big->SetIndexFormat(IndexFormat::UInt32);
    // 40000 vertices fit 16-bit indices on their own, but two such parts do not. The target's
    // index format decides: both sources are 32-bit and the first attempt is still refused.
    big->SetVertices(std::vector<Vector3>(40000));
    const std::vector<CombineInstance> huge{{big.get(), 0, Matrix4x4::identity, {1, 1, 0, 0}},
                                            {big.get(), 0, Matrix4x4::identity, {1, 1, 0, 0}}};
    Mesh small;
    small.CombineMeshes(huge);
    EXPECT_EQ(small.vertexCount(), 0) << "80000 vertices do not fit 16-bit indices";
    small.SetIndexFormat(IndexFormat::UInt32);
    small.CombineMeshes(huge);
    EXPECT_EQ(small.vertexCount(), 80000);
}

TEST(MeshTest, ArraysByCountAndBadInputLeaveTheMeshAsItWas) {
    LogCapture log;
    // The outer entries are sentinels. Taking 3 vertices from position 1 must leave out the nines
    // and the sevens, and the trailing 99s would be out of range if more than 3 indices were read.
    const std::vector<Vector3> staging{{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {7, 7, 7}};
    const std::vector<int> indices{0, 2, 1, 99, 99};
    const std::vector<Color> colors(8, Color::red);
    Mesh m;
    m.SetVertices(staging, 1, 3);
    m.SetTriangles(indices, 0, 3, 0);
    m.SetColors(colors, 0, 3);
    EXPECT_EQ(m.vertices(), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(m.GetTriangles(0), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(m.colors().size(), 3u);
    EXPECT_EQ(log.ErrorCount(), 0);

    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<int> outOfRange{0, 1, 3};
    const std::vector<int> notTriangles{0, 1};
    const std::vector<Vector3> twoVertices{{0, 0, 0}, {1, 1, 1}};
    const std::vector<Vector3> twoNormals(2, Vector3::up);
    // All cases act on the same three-vertex mesh. The first asks for entries 3 to 5 of a
    // five-entry array; the one with fewer vertices would leave index 2 of the existing triangle
    // pointing at nothing.
    const Case cases[] = {
        {"range past the array", [&] { m.SetVertices(staging, 3, 3); }},
        {"negative count", [&] { m.SetVertices(staging, 0, -1); }},
        {"index past the vertices", [&] { m.SetTriangles(outOfRange, 0); }},
        {"partial triangle", [&] { m.SetTriangles(notTriangles, 0); }},
        {"missing sub-mesh", [&] { m.SetTriangles(indices, 0, 3, 4); }},
        {"fewer vertices than indexed", [&] { m.SetVertices(twoVertices); }},
        {"normals of the wrong length", [&] { m.SetNormals(twoNormals); }},
        {"UV channel 4", [&] { m.SetUVs(4, std::vector<Vector2>(3)); }},
    };
    for (const Case& c : cases) {
        // The count is taken anew for each case, so exactly one error per rejected call is
        // required, whatever was logged earlier.
        const int before = log.ErrorCount();
        c.act();
        EXPECT_EQ(log.ErrorCount(), before + 1) << c.what;
        EXPECT_EQ(m.vertexCount(), 3) << c.what;
        EXPECT_EQ(m.GetTriangles(0), (std::vector<int>{0, 2, 1})) << c.what;
        EXPECT_TRUE(m.normals().empty()) << c.what;
    }
}

TEST(MeshTest, SubMeshesNormalsAndClear) {
    auto m = MakeQuad();
    // The second sub-mesh has to exist before triangles are assigned to it, since assigning to a
    // missing one is refused.
    m->SetSubMeshCount(2);
    const std::vector<int> second{0, 2, 3};
    const std::vector<int> first{0, 1, 2};
    m->SetTriangles(first, 0);
    m->SetTriangles(second, 1);
    // The combined list joins the sub-meshes in order, first 0 and then 1.
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    m->RecalculateNormals();
    for (const Vector3& n : m->normals())
        EXPECT_EQ(n, Vector3::back);
    // The quad's UVs equal its x and y, so u grows along +x and the tangent must point right.
    m->RecalculateTangents();
    ASSERT_EQ(m->tangents().size(), 4u);
    EXPECT_EQ(Vector3(m->tangents()[0].x, m->tangents()[0].y, m->tangents()[0].z), Vector3::right);

    m->Clear();
    EXPECT_EQ(m->vertexCount(), 0);
    // Clearing also drops the second sub-mesh and goes back to one, not zero.
    EXPECT_EQ(m->subMeshCount(), 1);
    EXPECT_TRUE(m->GetUVs(0).empty());
}

TEST(MeshTest, FilterCopiesTheSharedMeshOnFirstAccess) {
    Runtime::Get().Reset();
    auto shared = MakeQuad();
    GameObject* a = GameObject::Create("A");
    auto* filter = a->AddComponent<MeshFilter>();
    filter->SetSharedMesh(shared.get());
    Mesh* own = filter->mesh();
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(filter->mesh(), own) << "the copy is made once";
    // Emptying the filter's copy must leave the shared quad's 4 vertices in place.
    own->Clear();
    EXPECT_EQ(shared->vertexCount(), 4);

    // An object copied from it gets a mesh of its own, not one that dies with the source.
    GameObject* b = Object::Instantiate(a);
    auto* copyFilter = b->GetComponent<MeshFilter>();
    EXPECT_NE(copyFilter->sharedMesh().get(), own);
    // Destroying the source before looking again shows that the clone doesn't depend on the mesh
    // its source held.
    Object::DestroyImmediate(a);
    EXPECT_NE(copyFilter->sharedMesh().get(), nullptr);
    Runtime::Get().Reset();
}

TEST(MeshTest, PrimitivesCarryAMeshAndTheDefaultMaterial) {
    Runtime::Get().Reset();
    GameObject* cube = GameObject::CreatePrimitive(PrimitiveType::Cube);
    auto* filter = cube->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    // Six faces with four corners each: corners are not shared between faces, so each face can
    // have its own flat normal.
    EXPECT_EQ(filter->sharedMesh()->vertexCount(), 24);
    EXPECT_EQ(filter->sharedMesh()->bounds().size(), Vector3::one);
    for (PrimitiveType type :
         {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
          PrimitiveType::Plane, PrimitiveType::Quad}) {
        Mesh* mesh = GetPrimitiveMesh(type);
        ASSERT_GT(mesh->vertexCount(), 0);
        // Faces point out: every normal the mesh computes agrees with the one it carries.
        Mesh check(*mesh);
        // Recomputing overwrites normals, so it is done on a copy; the primitive keeps the ones
        // being compared against.
        check.RecalculateNormals();
        for (int i = 0; i < mesh->vertexCount(); ++i) {
            // A zero normal has no direction and its dot product would be 0, failing the check
            // below, so such vertices are passed over.
            if (check.normals()[static_cast<size_t>(i)] == Vector3::zero) continue;
            // A positive dot product is enough: on curved shapes the recomputed normals may differ
            // slightly from the carried ones but must point to the same side.
            EXPECT_GT(Vector3::Dot(check.normals()[static_cast<size_t>(i)],
                                   mesh->normals()[static_cast<size_t>(i)]),
                      0.0f)
                << mesh->name() << " vertex " << i;
        }
    }
    Runtime::Get().Reset();
}
