#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace engine {

class Mesh;

enum class IndexFormat { UInt16, UInt32 };
enum class MeshTopology { Triangles, Quads, Lines, LineStrip, Points };

/// One mesh placed by a matrix, as CombineMeshes takes it.
struct CombineInstance {
    Ref<Mesh> mesh;
    int subMeshIndex = 0;
    Matrix4x4 transform = Matrix4x4::identity;
    /// Lightmap UV scale (x, y) and offset (z, w), applied to uv1 when asked for.
    Vector4 lightmapScaleOffset{1, 1, 0, 0};
};

/// Triangle geometry: per-vertex arrays of equal length and index lists per sub-mesh.
/// Headless there is no GPU copy; what a window front end would upload is what is
/// stored here.
///
/// Bad input from callers (an index past the vertex count, arrays of the wrong
/// length, ranges outside the given array) is refused with a logged error and leaves
/// the mesh as it was.
class Mesh : public Object {
public:
    Mesh();
    /// A full copy (the instance a mesh filter makes of its shared mesh).
    Mesh(const Mesh& source);
    Mesh& operator=(const Mesh&) = delete;

    // ---- vertex arrays ----
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    /// A new vertex count keeps the other per-vertex arrays in step (cut or padded
    /// with zero); refused when the index lists reference vertices past the new end.
    void SetVertices(std::span<const Vector3> data);
    /// `count` elements of `data` from `start`.
    void SetVertices(std::span<const Vector3> data, int start, int count);

    const std::vector<Vector3>& normals() const { return normals_; }
    void SetNormals(std::span<const Vector3> data);
    void SetNormals(std::span<const Vector3> data, int start, int count);

    /// xyz the tangent direction, w the bitangent sign (±1).
    const std::vector<Vector4>& tangents() const { return tangents_; }
    void SetTangents(std::span<const Vector4> data);
    void SetTangents(std::span<const Vector4> data, int start, int count);

    const std::vector<Color>& colors() const { return colors_; }
    void SetColors(std::span<const Color> data);
    void SetColors(std::span<const Color> data, int start, int count);

    /// Texture coordinates of channel 0..3 (uv, uv2, uv3, uv4 elsewhere), kept as four
    /// components; `dimension` says how many the caller gave (2, 3 or 4).
    void SetUVs(int channel, std::span<const Vector2> data);
    void SetUVs(int channel, std::span<const Vector2> data, int start, int count);
    void SetUVs(int channel, std::span<const Vector3> data);
    void SetUVs(int channel, std::span<const Vector4> data);
    void SetUVs(int channel, std::span<const Vector4> data, int start, int count);
    /// Empty when the channel is unset.
    std::vector<Vector2> GetUVs(int channel) const;
    const std::vector<Vector4>& GetUVs4(int channel) const;
    int GetUVDimension(int channel) const;
    std::vector<Vector2> uv() const { return GetUVs(0); }
    void SetUV(std::span<const Vector2> data) { SetUVs(0, data); }

    // ---- indices ----
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    /// Adds empty sub-meshes or drops the last ones; at least 1.
    void SetSubMeshCount(int count);
    /// Every sub-mesh's triangles in order, with base vertices added.
    std::vector<int> triangles() const;
    /// Replaces all index data with one triangle list.
    void SetTriangles(std::span<const int> indices);
    /// Refused when the count is not a multiple of 3, an index is out of range, or
    /// the sub-mesh does not exist.
    void SetTriangles(std::span<const int> indices, int subMesh, bool calculateBounds = true,
                      int baseVertex = 0);
    void SetTriangles(std::span<const int> indices, int start, int count, int subMesh,
                      bool calculateBounds = true, int baseVertex = 0);
    /// The sub-mesh's indices with its base vertex added; empty for a bad sub-mesh.
    std::vector<int> GetTriangles(int subMesh) const;
    void SetIndices(std::span<const int> indices, MeshTopology topology, int subMesh,
                    bool calculateBounds = true, int baseVertex = 0);
    std::vector<int> GetIndices(int subMesh) const { return GetTriangles(subMesh); }
    MeshTopology GetTopology(int subMesh) const;
    int GetBaseVertex(int subMesh) const;
    /// Number of indices in the sub-mesh.
    int GetIndexCount(int subMesh) const;

    /// UInt16 meshes hold at most 65535 vertices.
    IndexFormat indexFormat() const { return indexFormat_; }
    /// Refused (logged) when switching to UInt16 with more vertices than it can address.
    void SetIndexFormat(IndexFormat format);

    // ---- derived data ----
    /// Local space; the box around the vertices unless set.
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    /// Area-weighted face normals averaged at each vertex (unit length; zero where a
    /// vertex belongs to no triangle with area).
    void RecalculateNormals();
    /// From positions, normals and uv0; needs all three and leaves tangents empty otherwise.
    void RecalculateTangents();

    /// Empties the arrays and index lists (one empty sub-mesh remains).
    void Clear(bool keepVertexLayout = true);
    /// Builds this mesh from meshes placed by matrices. With mergeSubMeshes the
    /// result is one sub-mesh, otherwise one per instance. Each instance brings all of
    /// its mesh's vertices and the indices of its chosen sub-mesh (offset by the
    /// vertices before it). Null meshes and bad sub-mesh indices are skipped (logged);
    /// a result too large for the index format is refused.
    void CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes = true,
                       bool useMatrices = true, bool hasLightmapData = false);

    /// A hint for a GPU upload; kept only so callers can read it back.
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }
    bool isReadable() const { return true; }
    void UploadMeshData(bool /*markNoLongerReadable*/) {}
    /// Makes this mesh a copy of a built-in primitive named by its type ("Cube",
    /// "Sphere", "Capsule", "Cylinder", "Plane", "Quad"), so data files can name one;
    /// an unknown name is logged and leaves the mesh as it was.
    void CopyPrimitive(const std::string& typeName);
    /// The primitive last copied in; empty when none.
    std::string primitive() const { return primitive_; }
    /// Scales the primitive's vertices per axis (drops smaller than a metre), now and
    /// at the next CopyPrimitive.
    Vector3 primitiveScale() const { return primitiveScale_; }
    void SetPrimitiveScale(const Vector3& scale);
    /// Moves the primitive's vertices (after scaling), so it can sit where a collider's
    /// centre is.
    Vector3 primitiveCenter() const { return primitiveCenter_; }
    void SetPrimitiveCenter(const Vector3& center);

    /// Counts the changes to the arrays and index lists, so a GPU copy knows when it
    /// is stale.
    unsigned version() const { return version_; }

private:
    struct SubMesh {
        std::vector<int> indices;  // relative to baseVertex
        MeshTopology topology = MeshTopology::Triangles;
        int baseVertex = 0;
    };

    /// Logs and returns false when [start, start + count) doesn't lie inside size.
    bool CheckRange(const char* what, size_t size, int start, int count) const;
    /// Logs and returns false when an attribute array doesn't match the vertex count.
    bool CheckLength(const char* what, size_t size) const;
    /// UV channels 0..3; others are logged.
    bool CheckChannel(int channel) const;
    bool CheckIndices(std::span<const int> indices, MeshTopology topology, int subMesh,
                      int baseVertex) const;
    void ResizeAttributes(size_t count);
    int HighestIndex() const;

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    std::vector<Color> colors_;
    std::vector<Vector4> uvs_[4];
    int uvDimension_[4] = {2, 2, 2, 2};
    std::vector<SubMesh> subMeshes_{SubMesh{}};
    Bounds bounds_;
    IndexFormat indexFormat_ = IndexFormat::UInt16;
    bool dynamic_ = false;
    unsigned version_ = 0;
    std::string primitive_;
    Vector3 primitiveScale_{1, 1, 1};
    Vector3 primitiveCenter_;
};

/// The shared meshes of the built-in primitives (unit cube, 10x10 plane on XZ, unit
/// quad facing -Z, sphere of diameter 1, cylinder and capsule 2 high and 1 wide).
/// They live for the whole run; change copies, not them.
Mesh* GetPrimitiveMesh(PrimitiveType type);

}  // namespace engine
