/*
 * Records mesh draws in one shared record instead of drawing them. DrawMesh appends to the pending
 * list, and RenderFrame::EndFrame turns that list into the last frame's and counts the frame. A
 * reset hook empties the record.
 */
#include "engine/render/Graphics.h"

#include "engine/base/Debug.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFrame.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {

struct Record {
    std::vector<DrawMeshCall> pending;
    std::vector<DrawMeshCall> last;
    int frames = 0;
};

Record& TheRecord() {
    static Record r;
    return r;
}

}  // namespace

void Graphics::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer,
                        Camera* camera, int subMeshIndex) {
    if (!mesh || !material) {
        Debug::LogWarning("Graphics::DrawMesh ignored: it needs a mesh and a material");
        return;
    }
    RenderFrame::Install();
    TheRecord().pending.push_back({mesh, matrix, material, layer, camera, subMeshIndex});
}

void Graphics::DrawMesh(Mesh* mesh, const Vector3& position, const Quaternion& rotation,
                        Material* material, int layer, Camera* camera, int subMeshIndex) {
    // Unit scale; the null checks are left to the matrix overload.
    DrawMesh(mesh, Matrix4x4::TRS(position, rotation, Vector3::one), material, layer, camera,
             subMeshIndex);
}

// Refers to the live list, so a later DrawMesh or EndFrame changes what the caller sees.
const std::vector<DrawMeshCall>& Graphics::pendingDraws() {
    return TheRecord().pending;
}

const std::vector<DrawMeshCall>& Graphics::lastFrameDraws() {
    return TheRecord().last;
}

int Graphics::renderedFrameCount() {
    return TheRecord().frames;
}

void Graphics::ClearRecord() {
    TheRecord() = Record{};
}

void RenderFrame::EndFrame() {
    Record& r = TheRecord();
    // Swapping before clearing hands over the finished list and lets the older buffer be reused
    // for the next frame.
    r.last.swap(r.pending);
    r.pending.clear();
    ++r.frames;
}

namespace {
// Exists only for its initialiser, which registers the hook during static initialisation.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("Graphics", [] { Graphics::ClearRecord(); });
}  // namespace

}  // namespace engine
