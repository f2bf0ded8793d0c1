/*
 * Gathers build sources from the scene's terrains or colliders and turns source lists into
 * navigation tiles, either on the spot or on a worker. A worker build goes through one shared
 * State: the request takes a serial and a snapshot, the job fills the output, and a hook at the
 * start of the frame hands the tiles to the data. The pending list has no lock, so requests,
 * cancels and swaps belong on the main thread. Serials decide between overlapping builds of the
 * same data.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <DetourNavMesh.h>

#include <atomic>
#include <cmath>
#include <exception>

#include "engine/base/Debug.h"
#include "engine/jobs/JobSystem.h"
#include "engine/navigation/RecastBuild.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/terrain/Terrain.h"

namespace engine {

// Shared by the operation the caller holds, the pending list and the worker's job, so it lives
// until the last of them lets go. The target is weak: a running build doesn't keep the data alive.
struct NavMeshBuildOperation::State {
    std::weak_ptr<NavMeshData> target;
    uint64_t serial = 0;
    detail::BuildInput input;
    detail::BuildOutput output;
    JobHandle job;
    // Atomic because progress() may read it while the worker is setting it.
    std::atomic<bool> built{false};
    bool done = false;
    bool succeeded = false;
    bool cancelled = false;
};

namespace {

using State = NavMeshBuildOperation::State;

void LogOutcome(const detail::BuildOutput& out, const std::string& dataName) {
    for (const auto& w : out.warnings)
        Debug::LogWarningFormat("Navigation build of '{}': {}", dataName, w);
    if (!out.navMesh)
        Debug::LogErrorFormat("Navigation build of '{}' failed: {}", dataName,
                              out.error.empty() ? "unknown error" : out.error);
}

/// Updates waiting for their swap, oldest first.
std::vector<std::shared_ptr<State>>& Pending() {
    static std::vector<std::shared_ptr<State>> pending;
    return pending;
}

/// The triangles of a mesh collider or a bare height field in the object's own
/// space; null when it has none.
std::shared_ptr<const NavMeshSourceMesh> ShapeMesh(const Collider& c) {
    physics_detail::ColliderGeometry g;
    // An identity pose keeps the triangles in object space; Collect puts the object's matrix into
    // the source's transform, so a pose here would be applied twice.
    c.BuildGeometry(Vector3::zero, Quaternion::identity, Vector3::one, g);
    auto mesh = std::make_shared<NavMeshSourceMesh>();
    if (g.kind == physics_detail::ColliderGeometry::Kind::Mesh && g.mesh) {
        for (const Vector3& v : g.mesh->vertices)
            mesh->vertices.push_back(
                physics_detail::ToF(g.origin + g.basis * physics_detail::ToD(v)));
        mesh->triangles = g.mesh->indices;
    } else if (g.kind == physics_detail::ColliderGeometry::Kind::HeightField && g.field &&
               g.field->valid()) {
        const physics_detail::HeightFieldData& h = *g.field;
        for (int z = 0; z < h.cellsZ(); ++z) {
            for (int x = 0; x < h.cellsX(); ++x) {
                if (h.IsHole(x, z)) continue;
                physics_detail::dvec3 tri[2][3];
                h.CellTriangles(x, z, tri);
                for (auto& t : tri) {
                    for (auto& v : t) {
                        // Corners aren't shared between triangles, so the index is the vertex
                        // count before the push: the first triangle gets 0, 1, 2, the next 3, 4,
                        // 5.
                        mesh->triangles.push_back(static_cast<int>(mesh->vertices.size()));
                        mesh->vertices.push_back(physics_detail::ToF(g.origin + g.basis * v));
                    }
                }
            }
        }
    }
    if (mesh->triangles.empty()) return nullptr;
    return mesh;
}

// Fills results from one kind of component, filtered by layer, root and, when bounds is given,
// world box. A null root or null bounds switches that filter off.
void Collect(Transform* root, const Bounds* bounds, int layerMask, NavMeshCollectGeometry geometry,
             int defaultArea, std::vector<NavMeshBuildSource>& results) {
    results.clear();
    auto accept = [&](const Component& c) {
        GameObject* go = c.gameObject();
        // A layer is a bit in the mask: layer 3 passes when the mask contains 8.
        if (!go->activeInHierarchy() || !(layerMask & (1 << go->layer()))) return false;
        return !root || go->transform() == root || go->transform()->IsChildOf(root);
    };
    auto add = [&](NavMeshBuildSource s) {
        if (bounds) {
            Bounds b;
            // The bounds are in world space, hence the identity matrix. With bounds given, a
            // source without geometry is dropped here too.
            if (!s.CalculateBounds(Matrix4x4::identity, b) || !b.Intersects(*bounds)) return;
        }
        results.push_back(std::move(s));
    };
    auto addTerrain = [&](Component& owner, TerrainData* data) {
        NavMeshBuildSource s;
        s.shape = NavMeshBuildSourceShape::Terrain;
        // Takes just the position, so the object's rotation and scale have no effect on a terrain
        // source.
        s.transform = Matrix4x4::Translate(owner.transform()->position());
        s.size = data->size();
        s.area = defaultArea;
        s.sourceTerrain = data;
        s.component = &owner;
        add(std::move(s));
    };
    if (geometry == NavMeshCollectGeometry::RenderMeshes) {
        for (Terrain* t : FindObjectsOfType<Terrain>()) {
            if (t->enabled() && t->terrainData() && accept(*t)) addTerrain(*t, t->terrainData());
        }
        return;
    }
    for (Collider* c : FindObjectsOfType<Collider>()) {
        if (!c->enabled() || c->isTrigger() || !accept(*c)) continue;
        const Matrix4x4 toWorld = c->transform()->localToWorldMatrix();
        NavMeshBuildSource s;
        s.area = defaultArea;
        s.component = c;
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            s.shape = NavMeshBuildSourceShape::Box;
            s.transform = toWorld * Matrix4x4::Translate(box->center());
            s.size = box->size();
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
            s.shape = NavMeshBuildSourceShape::Sphere;
            s.transform = toWorld * Matrix4x4::Translate(sphere->center());
            float d = 2.0f * std::fabs(sphere->radius());
            s.size = {d, d, d};
        } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) {
            s.shape = NavMeshBuildSourceShape::Capsule;
            // Our capsules stand along y; turn the others onto their axis.
            Quaternion axis = capsule->direction() == 0   ? Quaternion::Euler(0, 0, 90)
                              : capsule->direction() == 2 ? Quaternion::Euler(90, 0, 0)
                                                          : Quaternion::identity;
            // Read from the right: the capsule is turned about its own centre, then moved to its
            // offset, then placed in the world. Swapping the first two would swing the offset
            // round as well.
            s.transform =
                toWorld * Matrix4x4::Translate(capsule->center()) * Matrix4x4::Rotate(axis);
            float d = 2.0f * std::fabs(capsule->radius());
            s.size = {d, std::fabs(capsule->height()), d};
        } else if (auto* terrainCollider = dynamic_cast<TerrainCollider*>(c)) {
            // The terrain's own data carries the holes; a bare collider gives its grid.
            Terrain* terrain = c->GetComponent<Terrain>();
            if (terrain && terrain->terrainData()) {
                addTerrain(*terrainCollider, terrain->terrainData());
                continue;
            }
            s.shape = NavMeshBuildSourceShape::Mesh;
            s.transform = toWorld;
            s.sourceMesh = ShapeMesh(*c);
        } else if (dynamic_cast<MeshCollider*>(c)) {
            s.shape = NavMeshBuildSourceShape::Mesh;
            s.transform = toWorld;
            s.sourceMesh = ShapeMesh(*c);
        } else {
            continue;
        }
        if (s.shape == NavMeshBuildSourceShape::Mesh && !s.sourceMesh) continue;
        add(std::move(s));
    }
}

}  // namespace

// Ends one completed job on the main thread. It sets done whatever the outcome, and succeeded
// stays false on each early return.
void NavMeshBuilder::Finish(State& s) {
    s.done = true;
    s.input = {};
    auto data = s.target.lock();
    if (!data) return;
    LogOutcome(s.output, data->name());
    if (!s.output.navMesh) return;
    // With requests 1 and 2 pending, if 2 finishes first it sets buildApplied_ to 2, and 1 is
    // dropped here because 1 < 2.
    if (s.serial < data->buildApplied_) return;  // a newer update is already in use
    data->buildApplied_ = s.serial;
    data->Replace(std::move(s.output.navMesh), s.output.bounds, s.output.tileCount,
                  s.output.polygonCount);
    s.succeeded = true;
}

// Swaps finished builds in at the start of the frame, so that everything the frame
// does sees one consistent surface, and routines waiting on them resume this frame.
void NavMeshBuilder::SwapFinishedBuilds() {
    auto& pending = Pending();
    // Removing an entry moves the next one into slot i, so i goes up just for builds that are
    // still running.
    for (size_t i = 0; i < pending.size();) {
        State& s = *pending[i];
        if (s.cancelled) {
            // The worker may still be reading the snapshot; it owns a share of it.
            s.done = true;
        } else if (s.job.IsCompleted()) {
            Finish(s);
        } else {
            ++i;
            continue;
        }
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void NavMeshBuilder::EnsureHook() {
    // The static's initialiser runs once, so repeated calls register a single hook.
    static const int hook = Runtime::Get().AddHook(FramePhase::Input, SwapFinishedBuilds);
    (void)hook;
}

// ---- operation -------------------------------------------------------------------

bool NavMeshBuildOperation::isDone() const {
    return state_->done;
}

float NavMeshBuildOperation::progress() const {
    if (state_->done) return 1.0f;
    return state_->built.load() ? 0.9f : 0.0f;
}

bool NavMeshBuildOperation::succeeded() const {
    return state_->succeeded;
}

void NavMeshBuildOperation::WaitForBuild() const {
    state_->job.Complete();
}

// ---- builder ---------------------------------------------------------------------

void NavMeshBuilder::CollectSources(Transform* root, int includedLayerMask,
                                    NavMeshCollectGeometry geometry, int defaultArea,
                                    std::vector<NavMeshBuildSource>& results) {
    Collect(root, nullptr, includedLayerMask, geometry, defaultArea, results);
}

void NavMeshBuilder::CollectSources(const Bounds& includedWorldBounds, int includedLayerMask,
                                    NavMeshCollectGeometry geometry, int defaultArea,
                                    std::vector<NavMeshBuildSource>& results) {
    Collect(nullptr, &includedWorldBounds, includedLayerMask, geometry, defaultArea, results);
}

std::shared_ptr<NavMeshData> NavMeshBuilder::BuildNavMeshData(
    const NavMeshBuildSettings& settings, const std::vector<NavMeshBuildSource>& sources,
    const Bounds& localBounds, const Vector3& position, const Quaternion& rotation) {
    auto data = std::make_shared<NavMeshData>(settings.agentTypeID);
    // The pose has to be set before the update, whose snapshot takes it along with the sources.
    data->position = position;
    data->rotation = rotation;
    if (!UpdateNavMeshData(*data, settings, sources, localBounds)) return nullptr;
    return data;
}

bool NavMeshBuilder::UpdateNavMeshData(NavMeshData& data, const NavMeshBuildSettings& settings,
                                       const std::vector<NavMeshBuildSource>& sources,
                                       const Bounds& localBounds) {
    detail::BuildInput input =
        detail::Snapshot(settings, sources, localBounds, data.position, data.rotation);
    detail::BuildOutput out = detail::Build(input);
    LogOutcome(out, data.name());
    if (!out.navMesh) return false;
    // The serial is taken after a successful build, so a failure changes nothing in the data. It
    // is higher than that of any pending update: if one holds 3, this takes 4, and 3 is later
    // dropped in Finish.
    uint64_t serial = ++data.buildsRequested_;
    data.buildApplied_ = serial;
    data.Replace(std::move(out.navMesh), out.bounds, out.tileCount, out.polygonCount);
    return true;
}

std::shared_ptr<NavMeshBuildOperation> NavMeshBuilder::UpdateNavMeshDataAsync(
    std::shared_ptr<NavMeshData> data, const NavMeshBuildSettings& settings,
    const std::vector<NavMeshBuildSource>& sources, const Bounds& localBounds) {
    // Without the hook a finished build would stay in the pending list and never be swapped in.
    EnsureHook();
    auto op = std::shared_ptr<NavMeshBuildOperation>(new NavMeshBuildOperation());
    op->state_ = std::make_shared<State>();
    State& s = *op->state_;
    if (!data) {
        Debug::LogError("UpdateNavMeshDataAsync needs navigation data to update");
        // This operation never enters the pending list, so it has to be marked done here or a
        // routine waiting on it would hang.
        s.done = true;
        return op;
    }
    s.target = data;
    s.serial = ++data->buildsRequested_;
    // Taken on the calling thread, together with the data's current pose, so the job works from
    // the snapshot alone.
    s.input = detail::Snapshot(settings, sources, localBounds, data->position, data->rotation);
    // Capturing the State by shared pointer lets the caller drop the operation while the job runs.
    s.job = JobSystem::Schedule([state = op->state_] {
        try {
            state->output = detail::Build(state->input);
        } catch (const std::exception& e) {
            // Clears whatever was half filled in: Finish takes a null navMesh as failure and logs
            // the message.
            state->output = {};
            state->output.error = e.what();
        }
        state->built = true;
    });
    Pending().push_back(op->state_);
    return op;
}

void NavMeshBuilder::Cancel(const NavMeshData& data) {
    for (auto& s : Pending()) {
        // Just sets a flag: the next SwapFinishedBuilds ends the operation without touching the
        // data, even if its job has completed.
        if (s->target.lock().get() == &data) s->cancelled = true;
    }
}

}  // namespace engine
