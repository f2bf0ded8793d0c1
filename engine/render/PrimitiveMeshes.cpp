/*
 * Generates the six primitive meshes in code and lets a Mesh asset become a scaled, shifted copy
 * of one. Cube, Grid and Lathe fill a Builder, which turns its arrays into a Mesh; spheres,
 * capsules and cylinders are profiles handed to Lathe. GetPrimitiveMesh builds a shape on first
 * request and keeps it in a cache that its callers share. CopyPrimitive reads from that cache and
 * writes only to its own mesh, and the scale and centre setters run it again, so the asset's
 * properties can arrive in any order.
 */
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/Debug.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Reflection.h"

namespace engine {

namespace {

// v, n and uv run in parallel, one entry per vertex. Add is what keeps them the same length, and
// the index it returns is what Quad expects.
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;

    int Add(const Vector3& p, const Vector3& normal, const Vector2& texcoord) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(texcoord);
        return static_cast<int>(v.size()) - 1;
    }
    /// a, b, c, d clockwise as seen from the front.
    void Quad(int a, int b, int c, int d) { t.insert(t.end(), {a, b, c, a, c, d}); }
    std::unique_ptr<Mesh> Finish(const char* name) {
        auto mesh = std::make_unique<Mesh>();
        mesh->SetName(name);
        mesh->SetVertices(v);
        mesh->SetNormals(n);
        mesh->SetUVs(0, uv);
        mesh->SetTriangles(t);
        // Has to come last, as tangents are derived from the positions, normals, UVs and triangles
        // set above.
        mesh->RecalculateTangents();
        return mesh;
    }
};

std::unique_ptr<Mesh> Cube() {
    Builder b;
    // Each face: its normal, and the two axes its "right" and "up" run along.
    const std::array<std::array<Vector3, 3>, 6> faces{{
        {Vector3::forward, Vector3::left, Vector3::up},
        {Vector3::back, Vector3::right, Vector3::up},
        {Vector3::up, Vector3::right, Vector3::forward},
        {Vector3::down, Vector3::right, Vector3::back},
        {Vector3::right, Vector3::forward, Vector3::up},
        {Vector3::left, Vector3::back, Vector3::up},
    }};
    for (const auto& f : faces) {
        // c is the face centre, r and u are half edges, so corners lie at plus or minus 0.5 and
        // the cube has edge 1. Faces share no vertices (24 in all), which gives each its own flat
        // normal and full 0..1 UVs.
        const Vector3 c = f[0] * 0.5f, r = f[1] * 0.5f, u = f[2] * 0.5f;
        const int i0 = b.Add(c - r - u, f[0], {0, 0});
        const int i1 = b.Add(c - r + u, f[0], {0, 1});
        const int i2 = b.Add(c + r + u, f[0], {1, 1});
        const int i3 = b.Add(c + r - u, f[0], {1, 0});
        b.Quad(i0, i1, i2, i3);
    }
    return b.Finish("Cube");
}

std::unique_ptr<Mesh> Grid(const char* name, int cells, float size, bool flat) {
    Builder b;
    // A side of n cells needs n + 1 vertices: the 10-cell plane has 11 x 11 = 121 vertices and 100
    // quads. Vertices are stored row by row, so adding `row` to an index moves one row along.
    const int row = cells + 1;
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cells);
            const float w = static_cast<float>(j) / static_cast<float>(cells);
            const float x = (u - 0.5f) * size, y = (w - 0.5f) * size;
            if (flat) {
                b.Add({x, 0, y}, Vector3::up, {u, w});
            } else {
                b.Add({x, y, 0}, Vector3::back, {u, w});
            }
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const int a = j * row + i;
            b.Quad(a, a + row, a + row + 1, a + 1);
        }
    }
    return b.Finish(name);
}

/// Turns a profile (radius, height) in the XY plane about the Y axis.
std::unique_ptr<Mesh> Lathe(const char* name, const std::vector<std::array<float, 2>>& profile,
                            const std::vector<Vector3>& profileNormals, int segments) {
    // The profile has to run from bottom to top: the quads below take the next ring as the upper
    // one, and a reversed profile would make them face inward.
    Builder b;
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        // Goes up to and including `segments`, so the first and last vertex of a ring share a
        // place but have U 0 and 1. Without the extra vertex the last strip would run the texture
        // backwards from near 1 to 0.
        for (int s = 0; s <= segments; ++s) {
            const float a = static_cast<float>(s) / static_cast<float>(segments) * 2 * Math::PI;
            const float cs = std::cos(a), sn = std::sin(a);
            const Vector3& pn = profileNormals[static_cast<size_t>(r)];
            // V follows the ring's index, not its height, so six rings get 0, 0.2 up to 1. The
            // division needs a profile of at least two points.
            b.Add({profile[static_cast<size_t>(r)][0] * cs, profile[static_cast<size_t>(r)][1],
                   profile[static_cast<size_t>(r)][0] * sn},
                  Vector3{pn.x * cs, pn.y, pn.x * sn}.normalized(),
                  {static_cast<float>(s) / static_cast<float>(segments),
                   static_cast<float>(r) / static_cast<float>(rings - 1)});
        }
    }
    const int row = segments + 1;
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s;
            b.Quad(a, a + row, a + row + 1, a + 1);
        }
    }
    return b.Finish(name);
}

std::unique_ptr<Mesh> Rounded(const char* name, float radius, float straight) {
    // A sphere (straight = 0) or a capsule: two hemispheres apart by `straight`.
    std::vector<std::array<float, 2>> profile;
    std::vector<Vector3> normals;
    const int half = 8;
    for (int i = 0; i <= half; ++i) {
        // Runs from -90 degrees to 0, the lower half. At i = 4 it is -45 degrees: with radius 0.5
        // the ring has radius 0.354 and height -0.354, or -0.854 for a capsule with straight = 1.
        const float a = -Math::PI / 2 + static_cast<float>(i) / half * Math::PI / 2;
        profile.push_back({radius * std::cos(a), radius * std::sin(a) - straight / 2});
        normals.emplace_back(std::cos(a), std::sin(a), 0.0f);
    }
    // In a sphere both halves meet in one equator ring, so the upper half skips its own (17
    // rings). A capsule keeps both (18 rings), and the strip between them is its straight wall.
    for (int i = straight > 0 ? 0 : 1; i <= half; ++i) {
        const float a = static_cast<float>(i) / half * Math::PI / 2;
        profile.push_back({radius * std::cos(a), radius * std::sin(a) + straight / 2});
        normals.emplace_back(std::cos(a), std::sin(a), 0.0f);
    }
    return Lathe(name, profile, normals, 24);
}

std::unique_ptr<Mesh> Cylinder() {
    // Side rings, then flat caps made of a degenerate ring at the centre.
    const std::vector<std::array<float, 2>> profile{{0, -1},   {0.5f, -1}, {0.5f, -1},
                                                    {0.5f, 1}, {0.5f, 1},  {0, 1}};
    // The rim points appear twice in the profile, once with the cap's normal and once with the
    // side's, which keeps the edge hard. The quads between two such equal rings have no area.
    const std::vector<Vector3> normals{Vector3::down,  Vector3::down, Vector3::right,
                                       Vector3::right, Vector3::up,   Vector3::up};
    return Lathe("Cylinder", profile, normals, 24);
}

}  // namespace

Mesh* GetPrimitiveMesh(PrimitiveType type) {
    // Indexed by the enum's value, so a new primitive type needs a slot here as well as a case.
    // The cache owns the meshes, and changing a returned one changes it for every user.
    static std::array<std::unique_ptr<Mesh>, 6> cache;
    auto& slot = cache[static_cast<size_t>(type)];
    if (slot) return slot.get();
    switch (type) {
        case PrimitiveType::Cube:
            slot = Cube();
            break;
        case PrimitiveType::Plane:
            slot = Grid("Plane", 10, 10, true);
            break;
        case PrimitiveType::Quad:
            slot = Grid("Quad", 1, 1, false);
            break;
        case PrimitiveType::Sphere:
            slot = Rounded("Sphere", 0.5f, 0);
            break;
        case PrimitiveType::Capsule:
            // Total height is 1 + 2 * 0.5 = 2, the same as the cylinder's.
            slot = Rounded("Capsule", 0.5f, 1);
            break;
        case PrimitiveType::Cylinder:
            slot = Cylinder();
            break;
    }
    return slot.get();
}

// A mesh asset file names the primitive it copies, its size and its centre:
// {"class": "Mesh", "primitive": "Cube", "scale": [0.4, 0.4, 0.4], "center": [0, 0.2, 0]}.
static const auto meshType =
    Reflect<Mesh>("Mesh")
        .Property("primitive", &Mesh::primitive, &Mesh::CopyPrimitive)
        .Property("scale", &Mesh::primitiveScale, &Mesh::SetPrimitiveScale)
        .Property("center", &Mesh::primitiveCenter, &Mesh::SetPrimitiveCenter);

void Mesh::SetPrimitiveScale(const Vector3& scale) {
    primitiveScale_ = scale;
    // Before a primitive is named the value is only stored. Later changes rebuild from the cached
    // shape, so scales do not add up: 2 and then 3 gives 3, not 6.
    if (!primitive_.empty()) CopyPrimitive(primitive_);
}

void Mesh::SetPrimitiveCenter(const Vector3& center) {
    primitiveCenter_ = center;
    if (!primitive_.empty()) CopyPrimitive(primitive_);
}

void Mesh::CopyPrimitive(const std::string& typeName) {
    static const std::pair<const char*, PrimitiveType> kTypes[] = {
        {"Cube", PrimitiveType::Cube},       {"Sphere", PrimitiveType::Sphere},
        {"Capsule", PrimitiveType::Capsule}, {"Cylinder", PrimitiveType::Cylinder},
        {"Plane", PrimitiveType::Plane},     {"Quad", PrimitiveType::Quad}};
    const Mesh* source = nullptr;
    for (const auto& [name, type] : kTypes) {
        if (typeName == name) source = GetPrimitiveMesh(type);
    }
    // Checked before Clear, so an unknown name leaves the mesh and its primitive name as they
    // were. The match is case-sensitive.
    if (!source) {
        Debug::LogError("Mesh '" + name() + "': no primitive is called '" + typeName + "'");
        return;
    }
    Clear();
    // Copies, because the source is the shared cached mesh.
    std::vector<Vector3> vertices = source->vertices();
    std::vector<Vector3> normals = source->normals();
    const Vector3 s = primitiveScale_;
    for (Vector3& v : vertices)
        v = Vector3(v.x * s.x, v.y * s.y, v.z * s.z) + primitiveCenter_;
    // Normals take the inverse scale so that they stay square to the stretched faces.
    for (Vector3& n : normals) {
        // An axis scaled to 0 keeps its component instead of dividing by zero. Example: normal
        // (0.707, 0.707, 0) with scale (2, 1, 1) becomes (0.354, 0.707, 0), then (0.447, 0.894, 0)
        // at unit length.
        const Vector3 m(s.x != 0 ? n.x / s.x : n.x, s.y != 0 ? n.y / s.y : n.y,
                        s.z != 0 ? n.z / s.z : n.z);
        n = m.normalized();
    }
    SetVertices(vertices);
    SetNormals(normals);
    SetTangents(source->tangents());
    SetUVs(0, source->GetUVs4(0));
    SetTriangles(source->triangles());
    RecalculateBounds();
    // Set only after a successful copy; the scale and centre setters take a non-empty name as the
    // sign to rebuild.
    primitive_ = typeName;
}

}  // namespace engine
