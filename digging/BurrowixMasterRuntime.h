#pragma once

#include <deque>
#include <string>
#include <vector>

#include "digging/DiggingTypes.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"

class BurrowixSystem;
struct BrushStroke;
namespace engine {
class Terrain;
}

/// One brush request waiting in the runtime's queue.
struct ModificationParameters {
    /// World units.
    engine::Vector3 Position;
    Burrowix::BrushType Brush = Burrowix::BrushType::Sphere;
    Burrowix::ActionType Action = Burrowix::ActionType::Dig;
    int TextureIndex = 0;
    float Opacity = 0;
    float Size = 0;
    bool RemoveDetails = true;
    bool RemoveTreesInSphere = true;
    float StalagmiteHeight = 8;
    bool StalagmiteUpsideDown = false;
    bool OpacityIsTarget = false;
};

/// The scene's digging entry point while playing: it sets up every terrain's digging
/// system when it is created, takes the brush strokes of tools (at once, spread over
/// frames, or queued for its own frame step), and runs the save's persist step and the
/// new game's deletion. One per world scene, found by type.
class BurrowixMasterRuntime : public engine::Behaviour {
public:
    /// Every digging system found at creation (or by RefreshTerrainList).
    std::vector<engine::Ref<BurrowixSystem>> burrowixSystems;
    /// Requests waiting for the frame step, oldest first.
    std::deque<ModificationParameters> buffer;
    /// Set while a stroke spread over frames runs; Modify, ModifyAsync and PersistAll
    /// are refused meanwhile.
    bool isRunningAsync = false;
    /// Read by each system once, when it is set up.
    bool EnablePersistence = true;

    bool IsRunningAsync() const { return isRunningAsync; }
    int BufferSize() const { return bufferSize_; }
    /// At least 1.
    void SetBufferSize(int size);

    /// One brush stroke at `position` (world) on every terrain it reaches, done with
    /// its meshes and colliders before this returns; the terrain's holes open on the
    /// cutters' next frame step. `size` is the radius in world units, `opacity` 0..1.
    void Modify(const engine::Vector3& position, Burrowix::BrushType brush,
                Burrowix::ActionType action, int textureIndex, float opacity, float size,
                bool removeDetails = true, bool removeTreesInSphere = true,
                float stalagmiteHeight = 8, bool stalagmiteUpsideDown = false,
                bool opacityIsTarget = false);
    /// The same stroke as a routine to start on a behaviour; its chunk work gives up
    /// the frame whenever a stretch of it took more than 4 ms.
    engine::Coroutine ModifyAsync(const engine::Vector3& position, Burrowix::BrushType brush,
                                  Burrowix::ActionType action, int textureIndex, float opacity,
                                  float size, bool removeDetails = true,
                                  bool removeTreesInSphere = true, float stalagmiteHeight = 8,
                                  bool stalagmiteUpsideDown = false, bool opacityIsTarget = false);
    /// Queues the stroke for the frame step; false when the queue is full.
    bool ModifyAsyncBuffured(const engine::Vector3& position, Burrowix::BrushType brush,
                             Burrowix::ActionType action, int textureIndex, float opacity,
                             float size, bool removeDetails = true, bool removeTreesInSphere = true,
                             float stalagmiteHeight = 8, bool stalagmiteUpsideDown = false,
                             bool opacityIsTarget = false);

    /// Writes every system's changed chunks and hole map.
    void PersistAll();
    /// Deletes every system's persisted data and takes its terrain back to how it was
    /// before any digging; a stroke still running is stopped first.
    void DeleteAllPersistedData();
    /// Gives a terrain made while playing a digging system of its own, with the
    /// materials of an existing one.
    void SetupRuntimeTerrain(engine::Terrain& terrain);
    /// Moves every system's persistent folder one level down, under pathPrefix.
    void SetPersistenceDataPathPrefix(const std::string& pathPrefix);
    void RefreshTerrainList();

protected:
    void Awake() override;
    void Update() override;
    void DeclareMessages(engine::MessageTable& table) const override;

private:
    /// Logs why a stroke can't start now; true when it can.
    bool CanModify(Burrowix::BrushType brush, Burrowix::ActionType action) const;
    void Init(BurrowixSystem& system);
    engine::Coroutine RunAsync(ModificationParameters p);

    int bufferSize_ = 1;
};
