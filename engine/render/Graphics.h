#pragma once

#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Object.h"

namespace engine {

class Camera;
class Material;
class Mesh;

/// One mesh drawn for one frame.
struct DrawMeshCall {
    Ref<Mesh> mesh;
    Matrix4x4 matrix;
    Ref<Material> material;
    int layer = 0;
    /// Null: every camera.
    Ref<Camera> camera;
    int subMeshIndex = 0;
};

/// Drawing outside the scene's renderers. Headless the calls are recorded: the
/// current frame's as they come, and at the end of each frame's render phase they
/// become the last frame's list.
class Graphics {
public:
    /// Draws the mesh once, in this frame only. A null mesh or material is ignored
    /// (logged).
    static void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer,
                         Camera* camera = nullptr, int subMeshIndex = 0);
    static void DrawMesh(Mesh* mesh, const Vector3& position, const Quaternion& rotation,
                         Material* material, int layer, Camera* camera = nullptr,
                         int subMeshIndex = 0);

    /// What has been asked for so far in this frame.
    static const std::vector<DrawMeshCall>& pendingDraws();
    /// What the last completed frame drew.
    static const std::vector<DrawMeshCall>& lastFrameDraws();
    /// Frames rendered since start (or the last ClearRecord).
    static int renderedFrameCount();
    /// Forgets both lists and the frame count (tests).
    static void ClearRecord();
};

}  // namespace engine
