#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/gl/GlTextures.h"
#include "engine/scene/Object.h"

namespace engine {
class Camera;
class Material;
class Mesh;
class TerrainData;
}  // namespace engine

namespace engine::gl {

/// Draws the 3D part of the frame from the render model: every camera in depth order
/// with its clear, viewport and projection; every enabled mesh renderer (and skinned
/// renderer, in its bind pose) with its materials' main colour and texture; the
/// frame's Graphics.DrawMesh calls; the terrains from their height fields. One
/// directional light (the first enabled one) and a constant ambient light it.
/// Needs a current GL 3.3 core context for every call.
class GlSceneRenderer {
public:
    /// The sky colour a camera that clears to its skybox shows.
    static constexpr Color kSkyColor{0.53f, 0.73f, 0.92f, 1};
    /// Drawn with when a terrain names no material of its own.
    static constexpr Color kTerrainColor{0.36f, 0.55f, 0.24f, 1};

    GlSceneRenderer() = default;
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;
    ~GlSceneRenderer();

    /// Builds the shaders; false with `error` set when the driver refuses them.
    bool Init(std::string& error);
    /// Draws into the current framebuffer of width x height pixels. With no camera
    /// the frame is cleared to the sky colour.
    void Draw(int width, int height);

    /// GL draw calls of the last Draw.
    int drawCalls() const { return drawCalls_; }
    GlTextures& textures() { return textures_; }

private:
    struct GpuMesh {
        Ref<Mesh> mesh;
        unsigned version = 0;
        unsigned vao = 0, vbo = 0, ibo = 0;
        /// Offset (in indices) and count of each triangle sub-mesh.
        std::vector<std::pair<int, int>> subMeshes;
        bool used = false;
    };
    struct GpuTerrain {
        Ref<TerrainData> data;
        int listener = 0;
        bool dirty = true;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        bool used = false;
    };
    struct Light {
        float direction[3];
        float color[3];
    };

    GpuMesh* Upload(Mesh* mesh);
    GpuTerrain* Upload(TerrainData* data);
    void DrawCamera(Camera& camera, int width, int height, const Light& light);
    void DrawMesh(Mesh* mesh, const Matrix4x4& model, const std::vector<Material*>& materials,
                  int onlySubMesh);
    void SetMaterial(const Material* material, const Color& fallback);
    void Collect();
    static void Free(unsigned& vao, unsigned& vbo, unsigned& ibo);

    unsigned program_ = 0;
    int uModel_ = -1, uViewProj_ = -1, uNormal_ = -1, uColor_ = -1, uTex_ = -1, uHasTex_ = -1,
        uTexST_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1;
    std::unordered_map<int, GpuMesh> meshes_;       // by the mesh's instance id
    std::unordered_map<int, GpuTerrain> terrains_;  // by the data's instance id
    GlTextures textures_;
    int drawCalls_ = 0;
};

}  // namespace engine::gl
