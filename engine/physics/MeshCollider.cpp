/*
 * Turns vertex and index arrays into collision geometry: a triangle surface, or the convex hull of
 * the vertices. SetMesh and SetConvex rebuild the hull before they call ShapeChanged, so
 * BuildShape sees mesh, hull and mode in step. BuildShape then places whichever form is active in
 * the world, and leaves the output's kind unset when there is nothing to collide with.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/base/Debug.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT_ENUM(MeshColliderCookingOptions, None, CookForFasterSimulation, EnableMeshCleaning,
                    WeldColocatedVertices, UseFastMidphase);
// The mesh itself comes from code at run time, never from data.
static const auto meshColliderType =
    Reflect<MeshCollider>("MeshCollider")
        .Base<Collider>()
        .Property("convex", &MeshCollider::convex, &MeshCollider::SetConvex)
        .Property("cookingOptions", &MeshCollider::cookingOptions,
                  &MeshCollider::SetCookingOptions);

using namespace physics_detail;

void MeshCollider::SetMesh(std::vector<Vector3> vertices, const std::vector<int>& triangles) {
    auto mesh = std::make_shared<MeshData>();
    std::string problems;
    mesh->Build(std::move(vertices), triangles, problems);
    if (!problems.empty()) {
        Debug::LogError("MeshCollider on " + (gameObject() ? gameObject()->name() : name()) +
                        ": dropped " + problems);
    }
    // A fresh object replaces the old one instead of editing it, since copies made by OnCopied may
    // still share the old data.
    mesh_ = std::move(mesh);
    RebuildHull();
    ShapeChanged();
}

void MeshCollider::ClearMesh() {
    mesh_.reset();
    hull_.reset();
    ShapeChanged();
}

bool MeshCollider::hasMesh() const {
    // In convex mode the hull decides, so the triangle count plays no part there.
    return mesh_ && (convex_ ? hull_ != nullptr : mesh_->triangleCount() > 0);
}

int MeshCollider::triangleCount() const {
    return mesh_ ? mesh_->triangleCount() : 0;
}

void MeshCollider::SetConvex(bool value) {
    if (convex_ == value) return;
    convex_ = value;
    RebuildHull();
    ShapeChanged();
}

void MeshCollider::RebuildHull() {
    // Dropping the hull first means a failed build, or leaving convex mode, ends with null rather
    // than a stale hull.
    hull_.reset();
    if (!convex_ || !mesh_) return;
    std::vector<Vector3> points;
    points.reserve(mesh_->vertices.size());
    for (const Vector3& v : mesh_->vertices) {
        if (Finite(v)) points.push_back(v);
    }
    auto hull = std::make_shared<HullData>();
    if (hull->Build(points)) hull_ = std::move(hull);
}

void MeshCollider::OnCopied(const Component& source) {
    Collider::OnCopied(source);
    const auto& s = static_cast<const MeshCollider&>(source);
    mesh_ = s.mesh_;  // immutable, so copies share it
    hull_ = s.hull_;
    convex_ = s.convex_;
    cookingOptions_ = s.cookingOptions_;
}

void MeshCollider::BuildShape(const Vector3& position, const Quaternion& rotation,
                              const Vector3& scale, ColliderGeometry& out) const {
    if (!mesh_) return;
    if (convex_) {
        if (!hull_) return;
        const dmat3 r = RotationBasis(rotation);
        // Scaling the columns applies scale in the local axes before rotation: with scale (2, 1,
        // 1), local (1, 0, 0) lands at 2 * r[0].
        const dmat3 basis(r[0] * static_cast<double>(scale.x), r[1] * static_cast<double>(scale.y),
                          r[2] * static_cast<double>(scale.z));
        out.kind = ColliderGeometry::Kind::Convex;
        out.hull = hull_;
        // The core keeps a bare pointer to the hull data, so that data must outlive it.
        out.core = Core::Hull(*hull_, ToD(position), basis);
        out.rotation = rotation;
        out.scale = scale;
        return;
    }
    // Kind and mesh are set only once SetFrame has accepted the pose and scale.
    if (mesh_->triangleCount() == 0 || !SetFrame(out, position, rotation, scale)) return;
    out.kind = ColliderGeometry::Kind::Mesh;
    out.mesh = mesh_;
}

}  // namespace engine
