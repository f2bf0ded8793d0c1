#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/terrain/TerrainData.h"

namespace engine {

/// A height-field terrain placed in the scene: its data at the object's position.
/// Terrains are never rotated or scaled; only the position counts.
///
/// A TerrainCollider on the same object follows this terrain's data: its heights,
/// holes and size are copied in when the data is set, and every change of the data
/// reaches it as the change takes effect (delayed height and hole writes at their
/// sync), whether or not the terrain is enabled.
class Terrain : public SwitchableComponent {
public:
    /// A new object with a Terrain and a TerrainCollider on the data.
    static GameObject* CreateTerrainGameObject(std::shared_ptr<TerrainData> data);

    /// The first enabled terrain, or null.
    static Terrain* activeTerrain();
    /// Every enabled terrain, in the order they were enabled.
    static std::vector<Terrain*> activeTerrains();

    /// Null when unset or when the data asset is gone.
    TerrainData* terrainData() const { return terrainData_.get(); }
    /// Data this terrain keeps alive (made at run time).
    void SetTerrainData(std::shared_ptr<TerrainData> data);
    /// Data owned elsewhere (a loaded asset).
    void SetTerrainData(TerrainData* data);
    /// The data as the handle scene files store.
    Ref<TerrainData> terrainDataRef() const { return terrainData_; }
    void SetTerrainDataRef(const Ref<TerrainData>& data) { SetTerrainData(data.get()); }

    /// The world position of the terrain's first sample.
    Vector3 GetPosition() const;
    /// World units above the terrain's position at the world point's x and z, on the
    /// surface the collider has (two triangles per cell, split from (x, z) to
    /// (x + 1, z + 1)); points off the terrain take the nearest edge.
    float SampleHeight(const Vector3& worldPosition) const;

    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    Terrain* leftNeighbor() const { return left_.get(); }
    Terrain* topNeighbor() const { return top_.get(); }
    Terrain* rightNeighbor() const { return right_.get(); }
    Terrain* bottomNeighbor() const { return bottom_.get(); }

    /// Puts the data's delayed height changes into effect.
    void ApplyDelayedHeightmapModification();
    /// Copies the whole data into the TerrainCollider on this object (done by itself
    /// when the data is set; call it for a collider added afterwards).
    void SyncCollider();
    /// Hands every change made so far to the renderer; counts the calls headless.
    void Flush() { ++flushCount_; }
    int flushCount() const { return flushCount_; }

    bool drawTreesAndFoliage = true;
    bool drawHeightmap = true;
    /// Material the terrain is drawn with (asset path).
    std::string materialTemplate;
    /// Lightmap scale (x, y) and offset (z, w).
    Vector4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
    int lightmapIndex = -1;
    /// Metres.
    float treeDistance = 5000.0f;
    float detailObjectDistance = 80.0f;
    float heightmapPixelError = 5.0f;
    bool allowAutoConnect = false;
    int groupingID = 0;

    ~Terrain() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Copies share the data (and keep it alive as the original did).
    void OnCopied(const Component& source) override;

private:
    void Listen(TerrainData* data);
    void Unlisten();
    void OnDataChanged(const TerrainChange& change);

    Ref<TerrainData> terrainData_;
    std::shared_ptr<TerrainData> ownedData_;
    Ref<Terrain> left_, top_, right_, bottom_;
    Ref<TerrainData> listened_;
    int listener_ = 0;
    int flushCount_ = 0;
};

}  // namespace engine
