/*
 * Turns brush requests into strokes on the digging systems of the scene. A request runs at once
 * through Modify or as a routine through RunAsync, which Update also feeds from the queue, one
 * entry at a time. isRunningAsync ties these together: while it is set, new strokes and saving are
 * refused and the queue waits. burrowixSystems must be filled before a stroke can reach a terrain,
 * and systems that are gone or not initialized are passed over.
 */
#include "digging/BurrowixMasterRuntime.h"

#include <algorithm>

#include "digging/BurrowixSystem.h"
#include "digging/HeightFeeder.h"
#include "engine/base/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "engine/terrain/Terrain.h"

using Burrowix::ActionType;
using Burrowix::BrushType;
using engine::Debug;
using engine::Vector3;

ROLVEX_REFLECT(BurrowixMasterRuntime, engine::Behaviour, isRunningAsync, EnablePersistence);

namespace {

// Position and RemoveTreesInSphere have no place in the stroke, so callers hand them to the
// systems separately.
BrushStroke StrokeOf(const ModificationParameters& p) {
    BrushStroke s;
    s.brush = p.Brush;
    s.action = p.Action;
    s.intensity = p.Opacity;
    s.radius = p.Size;
    s.coneHeight = p.StalagmiteHeight;
    s.upsideDown = p.StalagmiteUpsideDown;
    s.textureIndex = p.TextureIndex;
    s.cutDetails = p.RemoveDetails;
    s.isTargetIntensity = p.OpacityIsTarget;
    return s;
}

// The braces fill the struct by position, so this order must match the field order of
// ModificationParameters. Opacity and Size are both floats and several flags are bools, so a
// swapped pair would still compile.
ModificationParameters ParametersOf(const Vector3& position, BrushType brush, ActionType action,
                                    int textureIndex, float opacity, float size, bool removeDetails,
                                    bool removeTreesInSphere, float stalagmiteHeight,
                                    bool stalagmiteUpsideDown, bool opacityIsTarget) {
    return {position,         brush,
            action,           textureIndex,
            opacity,          size,
            removeDetails,    removeTreesInSphere,
            stalagmiteHeight, stalagmiteUpsideDown,
            opacityIsTarget};
}

/// Clears the runtime's flag when the routine ends, however it ends (a stopped routine
/// is destroyed without running on), so a stroke cut short never blocks the next; the
/// chunks it had already changed show, rather than wait for a later stroke.
struct RunningFlag {
    engine::Ref<BurrowixMasterRuntime> runtime;
    std::vector<engine::Ref<BurrowixSystem>> systems;
    ~RunningFlag() {
        if (BurrowixMasterRuntime* r = runtime.get()) r->isRunningAsync = false;
        // A system can be destroyed while the stroke is spread over frames, so each reference is
        // resolved again here.
        for (const auto& ref : systems)
            if (BurrowixSystem* system = ref.get(); system && !system->builtChunks.empty())
                system->ApplyModify();
    }
};

}  // namespace

void BurrowixMasterRuntime::DeclareMessages(engine::MessageTable& table) const {
    Behaviour::DeclareMessages(table);
    table.On("PersistAll", &BurrowixMasterRuntime::PersistAll);
    table.On("DeleteAllPersistedData", &BurrowixMasterRuntime::DeleteAllPersistedData);
}

void BurrowixMasterRuntime::SetBufferSize(int size) {
    // A size of 0 or less becomes 1; with a limit of 0, ModifyAsyncBuffured would refuse every
    // stroke.
    bufferSize_ = std::max(1, size);
}

void BurrowixMasterRuntime::Awake() {
    RefreshTerrainList();
    for (const auto& ref : burrowixSystems)
        if (BurrowixSystem* system = ref.get()) Init(*system);
}

// Does nothing for a system that is already initialized, so a repeated call is harmless.
void BurrowixMasterRuntime::Init(BurrowixSystem& system) {
    if (system.IsInitialized()) return;
    // Our terrains keep their hole maps uncompressed, so there is nothing to switch off.
    system.PreInit(EnablePersistence);
    // Checked after PreInit. A system without a terrain or master stays uninitialized, and strokes
    // and PersistAll then skip it.
    if (!system.Terrain || !system.master) return;
    system.Init(Burrowix::LoadType::Minimal_and_LoadVoxels);
}

void BurrowixMasterRuntime::RefreshTerrainList() {
    burrowixSystems.clear();
    for (BurrowixSystem* system : engine::FindObjectsOfType<BurrowixSystem>())
        burrowixSystems.emplace_back(system);
}

// Modify and RunAsync ask here before they touch a terrain. A queued stroke is therefore checked
// when it starts, not when it is queued.
bool BurrowixMasterRuntime::CanModify(BrushType brush, ActionType action) const {
    if (isRunningAsync) {
        Debug::LogError("Cannot Modify as asynchronous modification is already in progress");
        return false;
    }
    if (action == ActionType::Smooth && brush != BrushType::Sphere) {
        Debug::LogError("Smooth action only supports Sphere brush");
        return false;
    }
    return true;
}

void BurrowixMasterRuntime::Modify(const Vector3& position, BrushType brush, ActionType action,
                                   int textureIndex, float opacity, float size, bool removeDetails,
                                   bool removeTreesInSphere, float stalagmiteHeight,
                                   bool stalagmiteUpsideDown, bool opacityIsTarget) {
    if (!CanModify(brush, action)) return;
    const BrushStroke stroke = StrokeOf(
        ParametersOf(position, brush, action, textureIndex, opacity, size, removeDetails,
                     removeTreesInSphere, stalagmiteHeight, stalagmiteUpsideDown, opacityIsTarget));
    for (const auto& ref : burrowixSystems) {
        BurrowixSystem* system = ref.get();
        if (!system || !system->IsInitialized()) continue;
        // Trees go only where the system's Modify returned true, within the same radius as the
        // brush.
        if (system->Modify(stroke, position) && removeTreesInSphere)
            system->RemoveTreesInSphere(position, size);
    }
}

// Not a coroutine itself: it copies the arguments, including the referenced position, into
// RunAsync's by-value parameter before it returns, so the caller's vector need not outlive the
// call.
engine::Coroutine BurrowixMasterRuntime::ModifyAsync(
    const Vector3& position, BrushType brush, ActionType action, int textureIndex, float opacity,
    float size, bool removeDetails, bool removeTreesInSphere, float stalagmiteHeight,
    bool stalagmiteUpsideDown, bool opacityIsTarget) {
    return RunAsync(ParametersOf(position, brush, action, textureIndex, opacity, size,
                                 removeDetails, removeTreesInSphere, stalagmiteHeight,
                                 stalagmiteUpsideDown, opacityIsTarget));
}

// Works in two passes. The first carves system by system and may give up frames; the second has no
// waits, so the changes to all reached terrains are applied together once the carving is done.
engine::Coroutine BurrowixMasterRuntime::RunAsync(ModificationParameters p) {
    if (!CanModify(p.Brush, p.Action)) co_return;
    // Set only after CanModify, which would otherwise refuse this very stroke.
    isRunningAsync = true;
    // A copy: the list may be refreshed while frames pass.
    const std::vector<engine::Ref<BurrowixSystem>> systems = burrowixSystems;
    const RunningFlag flag{this, systems};
    const BrushStroke stroke = StrokeOf(p);
    for (const auto& ref : systems) {
        BurrowixSystem* system = ref.get();
        if (!system || !system->IsInitialized()) continue;
        const ModificationArea area =
            system->GetAreaToModify(p.Action, p.Opacity, p.Position, p.Size);
        if (area.NeedsModification) co_await system->Modify(stroke, true, area);
    }
    for (const auto& ref : systems) {
        // Frames may have passed since the first pass, so a system that was there then can be gone
        // now.
        BurrowixSystem* system = ref.get();
        if (!system || !system->IsInitialized()) continue;
        if (!system->GetAreaToModify(p.Action, p.Opacity, p.Position, p.Size).NeedsModification)
            continue;
        system->ApplyModify();
        if (p.RemoveTreesInSphere) system->RemoveTreesInSphere(p.Position, p.Size);
    }
}

bool BurrowixMasterRuntime::ModifyAsyncBuffured(const Vector3& position, BrushType brush,
                                                ActionType action, int textureIndex, float opacity,
                                                float size, bool removeDetails,
                                                bool removeTreesInSphere, float stalagmiteHeight,
                                                bool stalagmiteUpsideDown, bool opacityIsTarget) {
    // With the starting limit of 1, one request is taken and the next gets false until Update has
    // removed the first. The running flag isn't checked, so strokes can be queued while another
    // runs.
    if (static_cast<int>(buffer.size()) >= bufferSize_) return false;
    buffer.push_back(ParametersOf(position, brush, action, textureIndex, opacity, size,
                                  removeDetails, removeTreesInSphere, stalagmiteHeight,
                                  stalagmiteUpsideDown, opacityIsTarget));
    return true;
}

void BurrowixMasterRuntime::Update() {
    if (isRunningAsync || buffer.empty()) return;
    const ModificationParameters p = buffer.front();
    // Removed before the routine starts, so a stroke that CanModify refuses is logged and dropped
    // instead of being tried again each frame.
    buffer.pop_front();
    StartCoroutine(RunAsync(p));
}

// A stroke under way may have carved some terrains and not others. The save is refused, not
// postponed, so the caller has to ask again.
void BurrowixMasterRuntime::PersistAll() {
    if (isRunningAsync) {
        Debug::LogError("Cannot Persist as asynchronous modification is already in progress");
        return;
    }
    for (const auto& ref : burrowixSystems)
        if (BurrowixSystem* system = ref.get(); system && system->IsInitialized())
            system->PersistAtRuntime();
}

void BurrowixMasterRuntime::DeleteAllPersistedData() {
    // A stroke still running would go on carving the old game's terrain.
    StopAllCoroutines();
    isRunningAsync = false;
    // Stopping the routine lets RunningFlag apply the chunks it had already changed, so that has
    // to come before the deletion below. Queued strokes are dropped too, or Update would carve
    // them into the restored terrain.
    buffer.clear();
    for (const auto& ref : burrowixSystems)
        if (BurrowixSystem* system = ref.get()) system->DeleteDataPersistedAtRuntime();
}

void BurrowixMasterRuntime::SetupRuntimeTerrain(engine::Terrain& terrain) {
    // Looked up before the new system is created, so the search can't return the new one, which
    // has no materials to copy yet.
    BurrowixSystem* existing = engine::FindObjectOfType<BurrowixSystem>();
    if (!existing) {
        Debug::LogError(
            "SetupRuntimeTerrain needs at least one terrain to be already setup with Burrowix. "
            "You must have at least one terrain with Burrowix on it to be able to setup other "
            "terrains at runtime");
        return;
    }
    engine::GameObject* go = engine::GameObject::Create("Burrowix");
    go->transform()->SetParent(terrain.transform(), false);
    go->transform()->SetLocalPosition(Vector3::zero);
    go->transform()->SetLocalRotation(engine::Quaternion::identity);
    go->transform()->SetLocalScale(Vector3::one);
    auto* system = go->AddComponent<BurrowixSystem>();
    system->PreInit(true);
    // Materials and textures are copied before Init, so the new system already has them when it
    // loads.
    system->Materials = existing->Materials;
    system->terrainTextures = existing->terrainTextures;
    if (existing->Terrain) terrain.materialTemplate = existing->Terrain->materialTemplate;
    if (system->Terrain && system->master) system->Init(Burrowix::LoadType::Minimal_and_LoadVoxels);
    // Without this the new system would be missing from burrowixSystems, and strokes, saving and
    // deletion would pass it by.
    RefreshTerrainList();
}

// Searches the scene instead of burrowixSystems, so it also works before Awake has filled that
// list.
void BurrowixMasterRuntime::SetPersistenceDataPathPrefix(const std::string& pathPrefix) {
    for (BurrowixSystem* system : engine::FindObjectsOfType<BurrowixSystem>())
        system->persistenceSubPath = pathPrefix;
}
