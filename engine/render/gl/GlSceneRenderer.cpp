/*
 * Turns the scene's live objects into OpenGL draw calls with a single shader program. Init has to
 * succeed before the first Draw, because it builds the program and looks up the uniform slots.
 * Draw clears the frame, picks the light, runs DrawCamera for the on-screen cameras and ends with
 * Collect. DrawCamera reaches geometry through the two Upload methods, which cache GPU copies by
 * instance id and rebuild them when the source has changed. The used flags link these steps: Draw
 * clears them, Upload sets them, and Collect frees the copies left unset.
 */
#include "engine/render/gl/GlSceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"

namespace engine::gl {

namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uNormal;
uniform vec4 uTexST;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    vNormal = mat3(uNormal) * aNormal;
    vUV = aUV * uTexST.xy + uTexST.zw;
    vColor = aColor;
    gl_Position = uViewProj * uModel * vec4(aPosition, 1.0);
}
)";

// uLightDir is the direction the light travels, hence the minus sign in the dot product. The
// normal is normalised again because interpolation between vertices shortens it. Light changes
// only the colour; alpha comes straight from the albedo and drives the blending set up in Draw.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform bool uHasTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec4 albedo = uColor * vColor;
    if (uHasTex) albedo *= texture(uTex, vUV);
    vec3 n = normalize(vNormal);
    float lit = max(dot(n, -uLightDir), 0.0);
    fragColor = vec4(albedo.rgb * (uAmbient + uLightColor * lit), albedo.a);
}
)";

// Interleaved: position, normal, uv, colour.
constexpr int kFloatsPerVertex = 12;
// Added in each colour channel, so a surface facing away from the light still shows 40% of its
// albedo.
constexpr float kAmbient = 0.4f;

// Describes the vertex format to the bound vertex array, reading from the buffer bound to
// GL_ARRAY_BUFFER. The sizes 3, 3, 2, 4 add up to kFloatsPerVertex and follow the shader's
// locations 0 to 3, giving byte offsets 0, 12, 24 and 32 in a stride of 48.
void SetLayout() {
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    size_t offset = 0;
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(sizes[i]);
    }
}

// Appends one vertex. The order of the twelve floats has to match SetLayout and the attribute
// locations in the vertex shader.
void Put(std::vector<float>& out, const Vector3& p, const Vector3& n, float u, float v,
         const Color& c) {
    out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, v, c.r, c.g, c.b, c.a});
}

// Creates the three GL objects on first use and afterwards refills the same ones, so the names
// held by a cache entry stay valid when the geometry changes size.
void Buffers(unsigned& vao, unsigned& vbo, unsigned& ibo, const std::vector<float>& vertices,
             const std::vector<unsigned>& indices) {
    if (vao == 0) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    // The vertex array records the index buffer binding, so this has to come after
    // glBindVertexArray; drawing later needs only the vertex array bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    SetLayout();
    // Unbound so that a later index buffer binding can't alter this vertex array.
    glBindVertexArray(0);
}

// Null entries are kept, because DrawMesh matches materials to sub-meshes by position.
std::vector<Material*> Materials(const Renderer& r) {
    std::vector<Material*> out;
    for (const Ref<Material>& m : r.sharedMaterials())
        out.push_back(m.get());
    return out;
}

}  // namespace

GlSceneRenderer::~GlSceneRenderer() {
    for (auto& [id, m] : meshes_)
        Free(m.vao, m.vbo, m.ibo);
    for (auto& [id, t] : terrains_) {
        // The listener holds a reference to this map entry, so it has to be removed before the
        // entry goes. Data that no longer exists has nothing to be removed from.
        if (TerrainData* d = t.data.get()) d->changed.Remove(t.listener);
        Free(t.vao, t.vbo, t.ibo);
    }
    if (program_) glDeleteProgram(program_);
}

// Zeroes the names after deleting them, so a second call does nothing and Buffers would create new
// objects.
void GlSceneRenderer::Free(unsigned& vao, unsigned& vbo, unsigned& ibo) {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    vao = vbo = ibo = 0;
}

bool GlSceneRenderer::Init(std::string& error) {
    program_ = BuildProgram(kVertexShader, kFragmentShader, error);
    if (!program_) return false;
    // GL gives -1 for a uniform the linker dropped and ignores writes to that location, so these
    // lookups need no check.
    uModel_ = glGetUniformLocation(program_, "uModel");
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uNormal_ = glGetUniformLocation(program_, "uNormal");
    uColor_ = glGetUniformLocation(program_, "uColor");
    uTex_ = glGetUniformLocation(program_, "uTex");
    uHasTex_ = glGetUniformLocation(program_, "uHasTex");
    uTexST_ = glGetUniformLocation(program_, "uTexST");
    uLightDir_ = glGetUniformLocation(program_, "uLightDir");
    uLightColor_ = glGetUniformLocation(program_, "uLightColor");
    uAmbient_ = glGetUniformLocation(program_, "uAmbient");
    return true;
}

// Returns the GPU copy of a mesh, or null when there is nothing to draw. It marks the entry as
// used even when the copy is current; otherwise Collect would free a mesh that is on screen. The
// pointer survives later uploads, since an unordered_map doesn't move its elements when it grows.
GlSceneRenderer::GpuMesh* GlSceneRenderer::Upload(Mesh* mesh) {
    if (!mesh || mesh->vertexCount() == 0) return nullptr;
    GpuMesh& g = meshes_[mesh->GetInstanceID()];
    g.used = true;
    if (g.vao != 0 && g.version == mesh->version()) return &g;
    g.mesh = mesh;
    g.version = mesh->version();
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& c = mesh->colors();
    const auto& uv = mesh->GetUVs4(0);
    std::vector<float> vertices;
    vertices.reserve(v.size() * kFloatsPerVertex);
    for (size_t i = 0; i < v.size(); ++i) {
        // Normals, UVs and colours may be shorter than the positions. The gaps are filled with an
        // up normal, UV 0 and white, which leaves the material's colour unchanged in the shader.
        Put(vertices, v[i], i < n.size() ? n[i] : Vector3::up, i < uv.size() ? uv[i].x : 0,
            i < uv.size() ? uv[i].y : 0, i < c.size() ? c[i] : Color::white);
    }
    std::vector<unsigned> indices;
    g.subMeshes.clear();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        // A sub-mesh that isn't drawn still gets an entry, with count 0, to keep material indices
        // aligned. Six triangle indices, a line sub-mesh and three more indices give (0, 6), (6,
        // 0) and (6, 3).
        const int start = static_cast<int>(indices.size());
        // Only triangle lists are drawn; line and point sub-meshes draw nothing.
        if (mesh->GetTopology(s) == MeshTopology::Triangles) {
            for (int i : mesh->GetTriangles(s))
                indices.push_back(static_cast<unsigned>(i));
        }
        g.subMeshes.emplace_back(start, static_cast<int>(indices.size()) - start);
    }
    Buffers(g.vao, g.vbo, g.ibo, vertices, indices);
    return &g;
}

// Returns the GPU copy of a terrain, rebuilding it only when dirty. A new entry starts dirty, and
// any number of edits between two frames costs one rebuild.
GlSceneRenderer::GpuTerrain* GlSceneRenderer::Upload(TerrainData* data) {
    if (!data) return nullptr;
    GpuTerrain& g = terrains_[data->GetInstanceID()];
    g.used = true;
    if (!g.data) {
        g.data = data;
        // Capturing the entry by reference works because map elements keep their address until
        // erased. Collect and the destructor remove the listener before that happens.
        g.listener = data->changed.Add([&g](const TerrainChange&) { g.dirty = true; });
    }
    if (!g.dirty) return &g;
    g.dirty = false;
    const int res = data->heightmapResolution();
    const Vector3 size = data->size();
    // There is one cell fewer than samples along a side: 3 samples over a size of 10 give a
    // spacing of 5, with vertices at 0, 5 and 10.
    const float dx = size.x / static_cast<float>(res - 1);
    const float dz = size.z / static_cast<float>(res - 1);
    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>(res * res * kFloatsPerVertex));
    for (int z = 0; z < res; ++z) {
        for (int x = 0; x < res; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(res - 1);
            const float v = static_cast<float>(z) / static_cast<float>(res - 1);
            const Vector3 p{static_cast<float>(x) * dx, data->GetHeight(x, z),
                            static_cast<float>(z) * dz};
            Put(vertices, p, data->GetInterpolatedNormal(u, v), u, v, Color::white);
        }
    }
    // Two triangles a cell, split from (x, z) to (x + 1, z + 1) like the collider;
    // hole cells are left open.
    std::vector<unsigned> indices;
    for (int z = 0; z + 1 < res; ++z) {
        for (int x = 0; x + 1 < res; ++x) {
            if (data->IsHole(x, z)) continue;
            // Vertices were written row by row along x. With res 3, cell (1, 0) has a = 1, b = 2,
            // c = 4 and d = 5, giving the triangles 1-5-2 and 1-4-5.
            const auto a = static_cast<unsigned>(z * res + x);
            const auto b = a + 1;
            const auto c = a + static_cast<unsigned>(res);
            const auto d = c + 1;
            indices.insert(indices.end(), {a, d, b, a, c, d});
        }
    }
    g.indexCount = static_cast<int>(indices.size());
    Buffers(g.vao, g.vbo, g.ibo, vertices, indices);
    return &g;
}

// Sets the colour and texture uniforms for the next draw. Both branches write uTexST, since
// uniforms keep their value and the previous material's tiling would otherwise carry over.
void GlSceneRenderer::SetMaterial(const Material* material, const Color& fallback) {
    const Color c = material ? material->color() : fallback;
    glUniform4f(uColor_, c.r, c.g, c.b, c.a);
    Texture* tex = material ? material->mainTexture() : nullptr;
    // A null texture yields 0, so a nonzero name also means that the material isn't null and can
    // be read below.
    const unsigned name = textures_.Get(tex);
    glUniform1i(uHasTex_, name != 0);
    if (name != 0) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, name);
        const Vector2 scale = material->mainTextureScale();
        const Vector2 offset = material->mainTextureOffset();
        glUniform4f(uTexST_, scale.x, scale.y, offset.x, offset.y);
    } else {
        glUniform4f(uTexST_, 1, 1, 0, 0);
    }
}

// Draws the sub-meshes of one mesh, or just one when onlySubMesh is 0 or more; -1 selects them
// all. In the single case the first material is used, whatever the sub-mesh's index.
void GlSceneRenderer::DrawMesh(Mesh* mesh, const Matrix4x4& model,
                               const std::vector<Material*>& materials, int onlySubMesh) {
    GpuMesh* g = Upload(mesh);
    if (!g) return;
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
    // stretching x by 2 scales a normal's x by 0.5.
    const Matrix4x4 normal = model.inverse().transpose();
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, model.m);
    glUniformMatrix4fv(uNormal_, 1, GL_FALSE, normal.m);
    glBindVertexArray(g->vao);
    for (size_t s = 0; s < g->subMeshes.size(); ++s) {
        if (onlySubMesh >= 0 && static_cast<int>(s) != onlySubMesh) continue;
        const auto [start, count] = g->subMeshes[s];
        if (count == 0) continue;
        // A renderer with fewer materials than sub-meshes draws the rest with its last.
        const Material* m = materials.empty()  ? Material::defaultMaterial()
                            : onlySubMesh >= 0 ? materials.front()
                                               : materials[std::min(s, materials.size() - 1)];
        SetMaterial(m, Color::white);
        // With an index buffer bound, the last argument is a byte offset into it: a start of 6
        // becomes 24.
        glDrawElements(
            GL_TRIANGLES, count, GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<size_t>(start) * sizeof(unsigned)));
        ++drawCalls_;
    }
}

// Clears the camera's part of the frame as its flags ask, then draws terrains, mesh renderers,
// skinned renderers and the queued DrawMesh calls into it. An empty rectangle returns before
// anything is cleared or uploaded.
void GlSceneRenderer::DrawCamera(Camera& camera, int width, int height, const Light& light) {
    const Rect px = camera.pixelRect();
    const GLint x = static_cast<GLint>(std::lround(px.x));
    const GLint y = static_cast<GLint>(std::lround(px.y));
    const GLsizei w = static_cast<GLsizei>(std::lround(std::min(px.width, float(width))));
    const GLsizei h = static_cast<GLsizei>(std::lround(std::min(px.height, float(height))));
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // glClear ignores the viewport, so without the scissor a half-screen camera would wipe the
    // other half too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
            glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::SolidColor: {
            const Color c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    // The viewport is enough to confine the draws. Left on, the scissor would also cut down the
    // full-frame clear in the next Draw.
    glDisable(GL_SCISSOR_TEST);

    glUseProgram(program_);
    const Matrix4x4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m);
    glUniform3fv(uLightDir_, 1, light.direction);
    glUniform3fv(uLightColor_, 1, light.color);
    glUniform3f(uAmbient_, kAmbient, kAmbient, kAmbient);
    glUniform1i(uTex_, 0);
    const LayerMask mask = camera.cullingMask;
    auto seen = [&](const GameObject* go) { return mask.Contains(go->layer()); };

    Runtime& runtime = Runtime::Get();
    for (Terrain* t : Terrain::activeTerrains()) {
        if (!t->drawHeightmap || !seen(t->gameObject())) continue;
        GpuTerrain* g = Upload(t->terrainData());
        if (!g || g->indexCount == 0) continue;
        const Matrix4x4 model = Matrix4x4::Translate(t->GetPosition());
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, model.m);
        // Terrains are only moved, never turned or scaled, so their normals need no change.
        glUniformMatrix4fv(uNormal_, 1, GL_FALSE, Matrix4x4::identity.m);
        SetMaterial(nullptr, kTerrainColor);
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
    for (MeshRenderer* r : runtime.FindObjectsOfType<MeshRenderer>()) {
        if (!r->enabled() || r->forceRenderingOff || !seen(r->gameObject())) continue;
        const MeshFilter* filter = r->gameObject()->GetComponent<MeshFilter>();
        if (!filter) continue;
        DrawMesh(filter->sharedMesh().get(), r->transform()->localToWorldMatrix(), Materials(*r),
                 -1);
    }
    for (SkinnedMeshRenderer* r : runtime.FindObjectsOfType<SkinnedMeshRenderer>()) {
        if (!r->enabled() || r->forceRenderingOff || !seen(r->gameObject())) continue;
        DrawMesh(r->sharedMesh().get(), r->transform()->localToWorldMatrix(), Materials(*r), -1);
    }
    for (const DrawMeshCall& call : Graphics::lastFrameDraws()) {
        // A call without a camera goes to every camera drawn; one that names a camera is skipped
        // by the others.
        if (call.camera && call.camera.get() != &camera) continue;
        if (!mask.Contains(call.layer)) continue;
        DrawMesh(call.mesh.get(), call.matrix, {call.material.get()}, call.subMeshIndex);
    }
    glBindVertexArray(0);
}

void GlSceneRenderer::Draw(int width, int height) {
    drawCalls_ = 0;
    for (auto& [id, m] : meshes_)
        m.used = false;
    for (auto& [id, t] : terrains_)
        t.used = false;

    glViewport(0, 0, width, height);
    glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Faces are drawn from both sides: content meshes don't all agree on a winding.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Fallback when no enabled directional light exists. An upward-facing surface gets 0.85 * 0.6
    // + 0.4 = 0.91 of its albedo.
    Light light{{0.3f, -0.85f, 0.4f}, {0.6f, 0.6f, 0.6f}};
    for (engine::Light* l : Runtime::Get().FindObjectsOfType<engine::Light>()) {
        if (!l->enabled() || l->type != LightType::Directional) continue;
        const Vector3 d = l->transform()->forward();
        const Color c = l->color * l->intensity;
        light = {{d.x, d.y, d.z}, {c.r, c.g, c.b}};
        break;
    }

    std::vector<Camera*> cameras = Camera::allCameras();
    // Cameras that draw into a texture have no picture on the screen to add to.
    std::erase_if(cameras, [](const Camera* c) { return c->targetTexture.get() != nullptr; });
    // Lower depths are drawn first, so later cameras land on top. The stable sort keeps cameras of
    // equal depth in the order of allCameras.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cameras)
        DrawCamera(*c, width, height, light);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    Collect();
}

// Frees meshes and terrains that no camera drew this frame or whose source is gone. Something
// hidden for a frame is therefore uploaded again when it returns, whereas textures stay for as
// long as their source lives.
void GlSceneRenderer::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.used && it->second.mesh) {
            ++it;
            continue;
        }
        Free(it->second.vao, it->second.vbo, it->second.ibo);
        it = meshes_.erase(it);
    }
    for (auto it = terrains_.begin(); it != terrains_.end();) {
        if (it->second.used && it->second.data) {
            ++it;
            continue;
        }
        if (TerrainData* d = it->second.data.get()) d->changed.Remove(it->second.listener);
        Free(it->second.vao, it->second.vbo, it->second.ibo);
        it = terrains_.erase(it);
    }
    textures_.Collect();
}

}  // namespace engine::gl
