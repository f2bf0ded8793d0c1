/*
 * Rebuilds each navigation surface from two parts: its own sources, collected once without chunk
 * meshes, and the chunk sources, gathered anew for each refresh. UpdateNavMeshAsync refills the
 * lists and starts UpdateSurfaces, which builds one surface at a time and then runs the callbacks.
 * Requests made meanwhile are merged into a single further pass of the same routine. The
 * per-surface lists share the index of surfaces, so that vector must keep its size and order after
 * Awake.
 */
#include "digging/BurrowixNavMeshRuntime.h"

#include <algorithm>

#include "digging/BurrowixSystem.h"
#include "digging/ChunkObject.h"
#include "engine/math/Matrix4x4.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"

using engine::Bounds;
using engine::NavMeshBuildSource;
using engine::NavMeshSurface;
using engine::Vector3;

ROLVEX_REFLECT(BurrowixNavMeshRuntime, engine::Behaviour);

namespace {

// Room for this many chunk sources beyond a surface's own before its list must grow.
constexpr size_t kChunkSourceRoom = 100;

/// Clears the refresh flags when the routine ends, however it ends: a routine stopped
/// with its object would otherwise leave every later refresh waiting on it.
struct UpdatingFlag {
    engine::Ref<BurrowixNavMeshRuntime> runtime;
    bool* updating;
    bool* pending;
    ~UpdatingFlag() {
        // Both pointers lead into the runtime's own fields, so they may be written only while the
        // runtime still exists.
        if (runtime) {
            *updating = false;
            *pending = false;
        }
    }
};

}  // namespace

void BurrowixNavMeshRuntime::Awake() {
    for (BurrowixSystem* system : engine::FindObjectsOfType<BurrowixSystem>())
        burrowixSystems.emplace_back(system);
    for (NavMeshSurface* surface : engine::FindObjectsOfType<NavMeshSurface>())
        surfaces.emplace_back(surface);
    const size_t n = surfaces.size();
    initialNavMeshBuildSourcesPerSurface.assign(n, {});
    navMeshBuildSources.assign(n, {});
    initialBoundsPerSurface.assign(n, Bounds());
    boundsPerSurface.assign(n, Bounds());
}

void BurrowixNavMeshRuntime::CollectNavMeshSources() {
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const NavMeshSurface* surface = surfaces[i].get();
        if (!surface) continue;
        std::vector<NavMeshBuildSource> sources = surface->CollectSources();
        // Chunk meshes are taken out because RefreshSources adds the current ones on each refresh;
        // left in, they would be there twice and go stale. Sources without an owning component are
        // kept.
        std::erase_if(sources, [](const NavMeshBuildSource& s) {
            const engine::Component* owner = s.component.get();
            return owner && owner->GetComponent<ChunkObject>() != nullptr;
        });
        // Measured after the removal, so the initial box covers only the surface's own sources.
        initialBoundsPerSurface[i] = surface->CalculateWorldBounds(sources);
        initialNavMeshBuildSourcesPerSurface[i] = std::move(sources);
        navMeshBuildSources[i].clear();
        navMeshBuildSources[i].reserve(initialNavMeshBuildSourcesPerSurface[i].size() +
                                       kChunkSourceRoom);
    }
    collected_ = true;
}

void BurrowixNavMeshRuntime::UpdateNavMeshAsync() {
    UpdateNavMeshAsync(nullptr);
}

void BurrowixNavMeshRuntime::UpdateNavMeshAsync(std::function<void()> callback) {
    if (!collected_) CollectNavMeshSources();
    if (updating_) {
        // The running refresh may already have read the chunks; one more follows it.
        pending_ = true;
        // Kept apart from callbacks_, so it runs after the further refresh and not at the end of
        // the one already running.
        if (callback) pendingCallbacks_.push_back(std::move(callback));
        return;
    }
    RefreshSources();
    callbacks_.clear();
    if (callback) callbacks_.push_back(std::move(callback));
    // Set before the start, so that the routine's end clears the flag and not the other way round.
    updating_ = true;
    // An inactive runtime can't run the routine; nothing is left waiting then.
    if (!StartCoroutine(UpdateSurfaces())) updating_ = false;
}

void BurrowixNavMeshRuntime::RefreshSources() {
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const NavMeshSurface* surface = surfaces[i].get();
        std::vector<NavMeshBuildSource>& list = navMeshBuildSources[i];
        list.clear();
        // Starts again from the surface's own sources, so chunks from an earlier refresh don't
        // pile up.
        list.insert(list.end(), initialNavMeshBuildSourcesPerSurface[i].begin(),
                    initialNavMeshBuildSourcesPerSurface[i].end());
        boundsPerSurface[i] = initialBoundsPerSurface[i];
        if (!surface) continue;
        // The systems' boxes are measured from their terrains; the builder wants the
        // surface's own space. Both go through the world.
        const engine::Matrix4x4 worldToSurface =
            engine::Matrix4x4::TRS(surface->transform()->position(),
                                   surface->transform()->rotation(), Vector3::one)
                .inverse();
        for (const auto& ref : burrowixSystems) {
            BurrowixSystem* system = ref.get();
            if (!system || !system->IsInitialized()) continue;
            system->AddNavMeshSources(list);
            // Without chunks there is nothing to cover, so the system's box must not stretch the
            // surface's.
            if (system->chunks.empty()) continue;
            // For example, a box spanning 0 to 32 on x, on a terrain at x = 100, spans 100 to 132
            // in the world. For an unrotated surface at x = 10 that becomes 90 to 122.
            const Vector3 origin = system->Terrain->GetPosition();
            const Bounds box = engine::BoxAroundCorners(
                worldToSurface, system->bounds.min() + origin, system->bounds.max() + origin);
            boundsPerSurface[i] = ExpandBounds(boundsPerSurface[i], box.min(), box.max());
        }
    }
}

engine::Coroutine BurrowixNavMeshRuntime::UpdateSurfaces() {
    const UpdatingFlag flag{this, &updating_, &pending_};
    // A wait or a callback may outlast the runtime, so this is tested before members are used
    // again.
    const engine::Ref<BurrowixNavMeshRuntime> self(this);
    while (true) {
        for (size_t i = 0; i < surfaces.size(); ++i) {
            NavMeshSurface* surface = surfaces[i].get();
            if (!surface) continue;
            // With nothing to build from, the old mesh is taken away instead of being left in
            // place.
            if (navMeshBuildSources[i].empty()) {
                surface->RemoveData();
                continue;
            }
            if (!surface->navMeshData) surface->navMeshData = InitializeBakeData(*surface);
            if (!surface->navMeshData) continue;
            // The build takes its own copy of the sources before this returns.
            auto operation = engine::NavMeshBuilder::UpdateNavMeshDataAsync(
                surface->navMeshData, surface->GetBuildSettings(), navMeshBuildSources[i],
                boundsPerSurface[i]);
            co_await engine::WaitForOperation(operation);
            if (!self) co_return;
            // The surface may have been destroyed during the wait, so the pointer from before it
            // can't be reused.
            surface = surfaces[i].get();
            if (!surface) continue;
            // The data is taken out and added again so that the navigation system picks up the new
            // build; an inactive surface keeps its data but doesn't add it.
            surface->RemoveData();
            if (surface->isActiveAndEnabled()) surface->AddData();
        }
        // Moved to a local list first, so the loop doesn't depend on members a callback could
        // change. updating_ is still set here, so a callback that asks for a refresh books one,
        // and the check below sees it.
        std::vector<std::function<void()>> done = std::move(callbacks_);
        callbacks_.clear();
        for (const auto& callback : done)
            callback();
        if (!self || !pending_) break;
        // Cleared before the next pass, so a request made during that pass books yet another.
        pending_ = false;
        callbacks_ = std::move(pendingCallbacks_);
        pendingCallbacks_.clear();
        RefreshSources();
    }
}

// Built from no sources and a zero-size box, so it holds only settings and a pose, for the update
// to fill. The pose leaves out scale, as does the matrix in RefreshSources; the two must agree.
std::shared_ptr<engine::NavMeshData> BurrowixNavMeshRuntime::InitializeBakeData(
    const NavMeshSurface& surface) {
    return engine::NavMeshBuilder::BuildNavMeshData(
        surface.GetBuildSettings(), {}, Bounds(Vector3::zero, Vector3::zero),
        surface.transform()->position(), surface.transform()->rotation());
}

// Takes the lower minimum and higher maximum per axis: 0 to 10 joined with 5 to 20 gives 0 to 20.
Bounds BurrowixNavMeshRuntime::ExpandBounds(const Bounds& bounds, const Vector3& min,
                                            const Vector3& max) {
    const Vector3 a = bounds.min(), b = bounds.max();
    Bounds out;
    out.SetMinMax({std::min(a.x, min.x), std::min(a.y, min.y), std::min(a.z, min.z)},
                  {std::max(b.x, max.x), std::max(b.y, max.y), std::max(b.z, max.z)});
    return out;
}
