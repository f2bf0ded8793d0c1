/*
 * Holds a mesh's per-vertex arrays and sub-mesh index lists, checks what callers pass in, and
 * derives bounds, normals, tangents and combined meshes from them. Vertices come first: attribute
 * setters are measured against the current vertex count and index setters against the current
 * vertices. The setters here copy their input only once the checks have passed, so the derivation
 * code can index the arrays without testing again. Two rules hold between calls: an attribute
 * array is either empty or as long as the vertex array, and at least one sub-mesh exists. The
 * version counter can rise by more than one in a call, and also on refused input, so compare it
 * for inequality only.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

#include "engine/base/Debug.h"

namespace engine {

namespace {

// As a vertex count this makes 65534 the highest index a 16-bit mesh can use.
constexpr int kMaxUInt16Vertices = 65535;

// Gives the divisor CheckIndices uses to demand whole primitives: 10 indices pass as lines (10 % 2
// = 0) but not as quads (10 % 4 = 2). A strip has no fixed group size, so 1 lets through a list of
// any length.
int IndicesPerPrimitive(MeshTopology topology) {
    switch (topology) {
        case MeshTopology::Triangles:
            return 3;
        case MeshTopology::Quads:
            return 4;
        case MeshTopology::Lines:
            return 2;
        case MeshTopology::LineStrip:
        case MeshTopology::Points:
            return 1;
    }
    // Reached only by a value outside the enum; it keeps the divisor in CheckIndices from being
    // zero.
    return 1;
}

// Returns a view into the caller's data, not a copy. subspan does not check its arguments, so
// CheckRange must have accepted start and count first; a negative value would turn into a huge
// size_t here.
template <class T>
std::span<const T> Slice(std::span<const T> data, int start, int count) {
    return data.subspan(static_cast<size_t>(start), static_cast<size_t>(count));
}

}  // namespace

Mesh::Mesh() {
    SetName("Mesh");
}

// The Object base is built fresh instead of being copied, so the name has to be carried over by
// hand in the body.
Mesh::Mesh(const Mesh& source)
    : Object(),
      vertices_(source.vertices_),
      normals_(source.normals_),
      tangents_(source.tangents_),
      colors_(source.colors_),
      subMeshes_(source.subMeshes_),
      bounds_(source.bounds_),
      indexFormat_(source.indexFormat_),
      dynamic_(source.dynamic_) {
    SetName(source.name());
    // Built-in arrays can't be copied from a member initialiser list, hence the element-wise loop.
    for (int c = 0; c < 4; ++c) {
        uvs_[c] = source.uvs_[c];
        uvDimension_[c] = source.uvDimension_[c];
    }
}

// ---- checks ----------------------------------------------------------------------------

bool Mesh::CheckRange(const char* what, size_t size, int start, int count) const {
    // The signs are tested first because the casts would turn a negative into a huge value. Adding
    // as size_t also keeps start + count from overflowing int. With 10 elements, start 8 and count
    // 2 pass, while start 8 and count 3 give 11 and are refused.
    if (start < 0 || count < 0 || static_cast<size_t>(start) + static_cast<size_t>(count) > size) {
        Debug::LogErrorFormat("Mesh {}: {} range start {} count {} lies outside the {} given",
                              name(), what, start, count, size);
        return false;
    }
    return true;
}

// Size 0 passes whatever the vertex count, which is how a caller removes an attribute: the setter
// then assigns an empty range.
bool Mesh::CheckLength(const char* what, size_t size) const {
    if (size != 0 && size != vertices_.size()) {
        Debug::LogErrorFormat("Mesh {}: {} has {} entries but the mesh has {} vertices", name(),
                              what, size, vertices_.size());
        return false;
    }
    return true;
}

bool Mesh::CheckChannel(int channel) const {
    if (channel >= 0 && channel <= 3) return true;
    Debug::LogErrorFormat("Mesh {}: UV channel {} does not exist (0 to 3)", name(), channel);
    return false;
}

// Looks at every index before anything is stored, so a refused list leaves the sub-mesh untouched.
// RecalculateNormals and RecalculateTangents index the vertex array on the strength of this check.
bool Mesh::CheckIndices(std::span<const int> indices, MeshTopology topology, int subMesh,
                        int baseVertex) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        Debug::LogErrorFormat("Mesh {}: sub-mesh {} does not exist (it has {})", name(), subMesh,
                              subMeshCount());
        return false;
    }
    const size_t per = static_cast<size_t>(IndicesPerPrimitive(topology));
    if (indices.size() % per != 0) {
        Debug::LogErrorFormat("Mesh {}: {} indices do not make whole primitives of {}", name(),
                              indices.size(), per);
        return false;
    }
    for (int i : indices) {
        // The sum is made in 64 bits so that a large index plus a large base vertex can't overflow
        // int. The index itself must not be negative either: -1 with base vertex 5 would land on
        // vertex 4 but is still refused.
        const long long v = static_cast<long long>(i) + baseVertex;
        if (i < 0 || v < 0 || v >= vertexCount()) {
            Debug::LogErrorFormat(
                "Mesh {}: index {} (base vertex {}) references a vertex outside the {} there are",
                name(), i, baseVertex, vertexCount());
            return false;
        }
    }
    return true;
}

// Returns the highest vertex any sub-mesh refers to, base vertex included, or -1 when there are no
// indices. That -1 lets SetVertices accept any count, even zero, on a mesh without index data.
int Mesh::HighestIndex() const {
    int highest = -1;
    for (const SubMesh& s : subMeshes_) {
        for (int i : s.indices)
            highest = std::max(highest, i + s.baseVertex);
    }
    return highest;
}

// Keeps the attribute arrays in step after the vertex count changes. An empty array means the
// attribute is absent, so it stays empty instead of being filled with defaults. New colours are
// padded with white, not zero. Going down to zero vertices empties the arrays, and growing again
// does not bring the attributes back.
void Mesh::ResizeAttributes(size_t count) {
    if (!normals_.empty()) normals_.resize(count);
    if (!tangents_.empty()) tangents_.resize(count);
    if (!colors_.empty()) colors_.resize(count, Color::white);
    for (auto& uv : uvs_) {
        if (!uv.empty()) uv.resize(count);
    }
}

// ---- vertex arrays -----------------------------------------------------------------------

void Mesh::SetVertices(std::span<const Vector3> data) {
    ++version_;
    SetVertices(data, 0, static_cast<int>(data.size()));
}

void Mesh::SetVertices(std::span<const Vector3> data, int start, int count) {
    ++version_;
    if (!CheckRange("vertex", data.size(), start, count)) return;
    if (indexFormat_ == IndexFormat::UInt16 && count > kMaxUInt16Vertices) {
        Debug::LogErrorFormat(
            "Mesh {}: {} vertices are more than 16-bit indices address; use the 32-bit format",
            name(), count);
        return;
    }
    // Index lists must stay valid for the new array: a highest index of 7 needs at least 8
    // vertices. To move to a smaller shape, call Clear first, then set the vertices, then the
    // indices.
    if (HighestIndex() >= count) {
        Debug::LogErrorFormat(
            "Mesh {}: {} vertices are fewer than the triangles reference; set the triangles "
            "first or clear the mesh",
            name(), count);
        return;
    }
    auto slice = Slice(data, start, count);
    vertices_.assign(slice.begin(), slice.end());
    // Must follow the assignment, since it takes the new vertex count. The bounds update after it
    // replaces any box given through SetBounds.
    ResizeAttributes(vertices_.size());
    RecalculateBounds();
}

void Mesh::SetNormals(std::span<const Vector3> data) {
    ++version_;
    SetNormals(data, 0, static_cast<int>(data.size()));
}

void Mesh::SetNormals(std::span<const Vector3> data, int start, int count) {
    ++version_;
    // The range check has to come first: it rules out a negative count, which CheckLength would
    // receive as a huge size_t. The length compared with the vertex count is that of the slice,
    // not of the whole span.
    if (!CheckRange("normal", data.size(), start, count) || !CheckLength("normals", count)) return;
    auto slice = Slice(data, start, count);
    normals_.assign(slice.begin(), slice.end());
}

void Mesh::SetTangents(std::span<const Vector4> data) {
    ++version_;
    SetTangents(data, 0, static_cast<int>(data.size()));
}

void Mesh::SetTangents(std::span<const Vector4> data, int start, int count) {
    ++version_;
    if (!CheckRange("tangent", data.size(), start, count) || !CheckLength("tangents", count))
        return;
    auto slice = Slice(data, start, count);
    tangents_.assign(slice.begin(), slice.end());
}

void Mesh::SetColors(std::span<const Color> data) {
    ++version_;
    SetColors(data, 0, static_cast<int>(data.size()));
}

void Mesh::SetColors(std::span<const Color> data, int start, int count) {
    ++version_;
    if (!CheckRange("colour", data.size(), start, count) || !CheckLength("colours", count)) return;
    auto slice = Slice(data, start, count);
    colors_.assign(slice.begin(), slice.end());
}

void Mesh::SetUVs(int channel, std::span<const Vector2> data) {
    ++version_;
    SetUVs(channel, data, 0, static_cast<int>(data.size()));
}

// Channels are stored as four components whatever the caller gave, so z and w are filled with 0
// and the dimension remembers that only two were supplied. An empty range clears the channel.
void Mesh::SetUVs(int channel, std::span<const Vector2> data, int start, int count) {
    ++version_;
    if (!CheckChannel(channel)) return;
    if (!CheckRange("UV", data.size(), start, count) || !CheckLength("UVs", count)) return;
    auto& uv = uvs_[channel];
    uv.clear();
    for (const Vector2& v : Slice(data, start, count))
        uv.emplace_back(v.x, v.y, 0.0f, 0.0f);
    uvDimension_[channel] = 2;
}

void Mesh::SetUVs(int channel, std::span<const Vector3> data) {
    ++version_;
    if (!CheckChannel(channel)) return;
    // This overload takes the whole span, so there is no start and count to check, only the
    // length.
    if (!CheckLength("UVs", data.size())) return;
    auto& uv = uvs_[channel];
    uv.clear();
    for (const Vector3& v : data)
        uv.emplace_back(v.x, v.y, v.z, 0.0f);
    uvDimension_[channel] = 3;
}

void Mesh::SetUVs(int channel, std::span<const Vector4> data) {
    ++version_;
    SetUVs(channel, data, 0, static_cast<int>(data.size()));
}

void Mesh::SetUVs(int channel, std::span<const Vector4> data, int start, int count) {
    ++version_;
    if (!CheckChannel(channel)) return;
    if (!CheckRange("UV", data.size(), start, count) || !CheckLength("UVs", count)) return;
    auto slice = Slice(data, start, count);
    uvs_[channel].assign(slice.begin(), slice.end());
    uvDimension_[channel] = 4;
}

// Builds a new two-component vector on each call, dropping z and w. A bad channel gives an empty
// result without logging, unlike the setters.
std::vector<Vector2> Mesh::GetUVs(int channel) const {
    std::vector<Vector2> out;
    if (channel < 0 || channel > 3) return out;
    out.reserve(uvs_[channel].size());
    for (const Vector4& v : uvs_[channel])
        out.emplace_back(v.x, v.y);
    return out;
}

const std::vector<Vector4>& Mesh::GetUVs4(int channel) const {
    // The result is a reference, so a bad channel needs an empty vector that outlives the call.
    // Both branches below are const lvalues of the same type, so the conditional makes no
    // temporary copy.
    static const std::vector<Vector4> none;
    return channel < 0 || channel > 3 ? none : uvs_[channel];
}

// An empty channel reports 0 even though its stored dimension keeps the last value. The || tests
// bind tighter than ?:, so all three of them select the 0.
int Mesh::GetUVDimension(int channel) const {
    return channel < 0 || channel > 3 || uvs_[channel].empty() ? 0 : uvDimension_[channel];
}

// ---- indices ------------------------------------------------------------------------------

void Mesh::SetSubMeshCount(int count) {
    ++version_;
    // Clamping to 1 keeps the at-least-one rule and makes the cast sound for negative counts.
    // Added sub-meshes are empty triangle lists with base vertex 0.
    subMeshes_.resize(static_cast<size_t>(std::max(1, count)));
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> out;
    for (const SubMesh& s : subMeshes_) {
        // Other topologies are left out, since their indices would not read as groups of three.
        if (s.topology != MeshTopology::Triangles) continue;
        for (int i : s.indices)
            out.push_back(i + s.baseVertex);
    }
    return out;
}

void Mesh::SetTriangles(std::span<const int> indices) {
    ++version_;
    // The old index data is dropped before the new list is checked, so this copy is what restores
    // it when the list is refused.
    const std::vector<SubMesh> kept = subMeshes_;
    subMeshes_.assign(1, SubMesh{});
    if (!CheckIndices(indices, MeshTopology::Triangles, 0, 0)) {
        subMeshes_ = kept;
        return;
    }
    subMeshes_[0].indices.assign(indices.begin(), indices.end());
    RecalculateBounds();
}

void Mesh::SetTriangles(std::span<const int> indices, int subMesh, bool calculateBounds,
                        int baseVertex) {
    ++version_;
    SetIndices(indices, MeshTopology::Triangles, subMesh, calculateBounds, baseVertex);
}

void Mesh::SetTriangles(std::span<const int> indices, int start, int count, int subMesh,
                        bool calculateBounds, int baseVertex) {
    ++version_;
    // Checked before slicing; SetIndices then validates the values themselves, so only the part
    // inside the range has to refer to existing vertices.
    if (!CheckRange("index", indices.size(), start, count)) return;
    SetIndices(Slice(indices, start, count), MeshTopology::Triangles, subMesh, calculateBounds,
               baseVertex);
}

// The common path for the per-sub-mesh setters. Indices, topology and base vertex are replaced
// together once the check has passed, because the check covers exactly that combination. Indices
// are stored without the base vertex, so readers must add it.
void Mesh::SetIndices(std::span<const int> indices, MeshTopology topology, int subMesh,
                      bool calculateBounds, int baseVertex) {
    ++version_;
    if (!CheckIndices(indices, topology, subMesh, baseVertex)) return;
    SubMesh& s = subMeshes_[static_cast<size_t>(subMesh)];
    s.indices.assign(indices.begin(), indices.end());
    s.topology = topology;
    s.baseVertex = baseVertex;
    // Bounds come from the whole vertex array, not just the vertices this sub-mesh uses. Pass
    // false to keep a box set through SetBounds.
    if (calculateBounds) RecalculateBounds();
}

// Does not look at the topology: GetIndices forwards here, so quads, lines and points come back as
// well.
std::vector<int> Mesh::GetTriangles(int subMesh) const {
    std::vector<int> out;
    if (subMesh < 0 || subMesh >= subMeshCount()) return out;
    const SubMesh& s = subMeshes_[static_cast<size_t>(subMesh)];
    out.reserve(s.indices.size());
    for (int i : s.indices)
        out.push_back(i + s.baseVertex);
    return out;
}

// The caller must pass an existing sub-mesh. That is only asserted, whereas GetIndexCount answers
// 0 for a bad one.
MeshTopology Mesh::GetTopology(int subMesh) const {
    assert(subMesh >= 0 && subMesh < subMeshCount());
    return subMeshes_[static_cast<size_t>(subMesh)].topology;
}

// Already included in what GetTriangles and triangles return, so adding it to their results would
// count it twice.
int Mesh::GetBaseVertex(int subMesh) const {
    assert(subMesh >= 0 && subMesh < subMeshCount());
    return subMeshes_[static_cast<size_t>(subMesh)].baseVertex;
}

int Mesh::GetIndexCount(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return 0;
    return static_cast<int>(subMeshes_[static_cast<size_t>(subMesh)].indices.size());
}

void Mesh::SetIndexFormat(IndexFormat format) {
    // Only the vertex count matters here: indices are kept as int in either format, so switching
    // converts nothing.
    if (format == IndexFormat::UInt16 && vertexCount() > kMaxUInt16Vertices) {
        Debug::LogErrorFormat("Mesh {}: {} vertices cannot use 16-bit indices", name(),
                              vertexCount());
        return;
    }
    indexFormat_ = format;
}

// ---- derived data ---------------------------------------------------------------------------

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex instead of zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vector3 lo = vertices_.front();
    Vector3 hi = lo;
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

// Adds each triangle's unnormalised cross product to its three corners and normalises at the end.
// Vertices are shared by index only, so two vertices at the same position keep separate normals
// and give a hard edge. Sub-meshes that aren't triangles contribute nothing.
void Mesh::RecalculateNormals() {
    ++version_;
    std::vector<Vector3> sum(vertices_.size());
    for (const SubMesh& s : subMeshes_) {
        if (s.topology != MeshTopology::Triangles) continue;
        // Written as i + 2 < size because size() - 2 would wrap around on an empty list.
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            const auto a = static_cast<size_t>(s.indices[i] + s.baseVertex);
            const auto b = static_cast<size_t>(s.indices[i + 1] + s.baseVertex);
            const auto c = static_cast<size_t>(s.indices[i + 2] + s.baseVertex);
            // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out.
            // Its length is twice the area, which weights the average.
            const Vector3 n =
                Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            sum[a] += n;
            sum[b] += n;
            sum[c] += n;
        }
    }
    for (Vector3& n : sum)
        n = n.normalized();
    normals_ = std::move(sum);
}

void Mesh::RecalculateTangents() {
    ++version_;
    const size_t n = vertices_.size();
    // Arrays are either empty or full length, so a mismatch means that normals or uv0 are missing.
    if (normals_.size() != n || uvs_[0].size() != n) {
        tangents_.clear();
        return;
    }
    std::vector<Vector3> tan(n), bitan(n);
    for (const SubMesh& s : subMeshes_) {
        if (s.topology != MeshTopology::Triangles) continue;
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            const size_t idx[3] = {static_cast<size_t>(s.indices[i] + s.baseVertex),
                                   static_cast<size_t>(s.indices[i + 1] + s.baseVertex),
                                   static_cast<size_t>(s.indices[i + 2] + s.baseVertex)};
            const Vector3 e1 = vertices_[idx[1]] - vertices_[idx[0]];
            const Vector3 e2 = vertices_[idx[2]] - vertices_[idx[0]];
            const Vector4 w0 = uvs_[0][idx[0]];
            const float s1 = uvs_[0][idx[1]].x - w0.x, t1 = uvs_[0][idx[1]].y - w0.y;
            const float s2 = uvs_[0][idx[2]].x - w0.x, t2 = uvs_[0][idx[2]].y - w0.y;
            // Twice the signed area of the triangle in UV space. Near zero the UVs collapse to a
            // line or point and give no direction, and dividing would blow up, so the triangle is
            // skipped.
            const float det = s1 * t2 - s2 * t1;
            if (std::fabs(det) < 1e-12f) continue;
            const float r = 1.0f / det;
            // Solves e1 = s1*S + t1*T and e2 = s2*S + t2*T for S and T, the directions in which u
            // and v grow. With e1 = (1,0,0), e2 = (0,1,0) and UV steps (2,0) and (0,2), det is 4
            // and r is 0.25, giving S = (0.5,0,0) and T = (0,0.5,0).
            const Vector3 sdir = (e1 * t2 - e2 * t1) * r;
            const Vector3 tdir = (e2 * s1 - e1 * s2) * r;
            for (size_t k : idx) {
                tan[k] += sdir;
                bitan[k] += tdir;
            }
        }
    }
    tangents_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // A local copy, because OrthoNormalize changes its arguments and the stored normals must
        // stay as they are.
        Vector3 normal = normals_[i];
        Vector3 t = tan[i];
        if (t.sqrMagnitude() < 1e-20f) {
            // No usable UV gradient: any direction across the normal will do.
            t = std::fabs(normal.x) < 0.9f ? Vector3::Cross(normal, Vector3::right)
                                           : Vector3::Cross(normal, Vector3::up);
        }
        Vector3::OrthoNormalize(normal, t);
        // Records whether the UVs are mirrored. With normal (0,0,1) and tangent (1,0,0) the cross
        // product is (0,1,0); an accumulated bitangent of (0,-1,0) gives a negative dot product
        // and w = -1. A zero bitangent gives +1.
        const float w = Vector3::Dot(Vector3::Cross(normal, t), bitan[i]) < 0 ? -1.0f : 1.0f;
        tangents_[i] = {t.x, t.y, t.z, w};
    }
}

// The index lists go together with the vertices, since they would otherwise refer to vertices that
// no longer exist. The index format and the dynamic flag survive, and the argument has no effect.
void Mesh::Clear(bool /*keepVertexLayout*/) {
    ++version_;
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    for (auto& uv : uvs_)
        uv.clear();
    subMeshes_.assign(1, SubMesh{});
    bounds_ = Bounds();
}

// ---- combining --------------------------------------------------------------------------------

void Mesh::CombineMeshes(std::span<const CombineInstance> instances, bool mergeSubMeshes,
                         bool useMatrices, bool hasLightmapData) {
    ++version_;
    struct Part {
        const Mesh* mesh;
        const CombineInstance* instance;
    };
    // The first pass collects the usable instances, the total vertex count and which attributes
    // occur at all. The second pass needs these answers up front to pad parts that lack an
    // attribute.
    std::vector<Part> parts;
    std::unique_ptr<Mesh> selfCopy;
    size_t total = 0;
    bool anyNormals = false, anyTangents = false, anyColors = false, anyUV[4] = {};
    for (size_t i = 0; i < instances.size(); ++i) {
        const CombineInstance& ci = instances[i];
        if (!ci.mesh.get()) {
            Debug::LogWarningFormat("Mesh {}: combine instance {} has no mesh; skipped", name(), i);
            continue;
        }
        if (ci.subMeshIndex < 0 || ci.subMeshIndex >= ci.mesh->subMeshCount()) {
            Debug::LogErrorFormat(
                "Mesh {}: combine instance {} names sub-mesh {} of {} (it has {})", name(), i,
                ci.subMeshIndex, ci.mesh->name(), ci.mesh->subMeshCount());
            continue;
        }
        parts.push_back({ci.mesh.get(), &ci});
        if (parts.back().mesh == this) {
            // Combining into one of the sources: read from one snapshot of it.
            if (!selfCopy) selfCopy = std::make_unique<Mesh>(*this);
            parts.back().mesh = selfCopy.get();
        }
        total += ci.mesh->vertices_.size();
        anyNormals |= !ci.mesh->normals_.empty();
        anyTangents |= !ci.mesh->tangents_.empty();
        anyColors |= !ci.mesh->colors_.empty();
        for (int c = 0; c < 4; ++c)
            anyUV[c] |= !ci.mesh->uvs_[c].empty();
    }
    // Tested before any member is written, so a refusal leaves the current geometry in place.
    if (indexFormat_ == IndexFormat::UInt16 && total > static_cast<size_t>(kMaxUInt16Vertices)) {
        Debug::LogErrorFormat(
            "Mesh {}: combining gives {} vertices, more than 16-bit indices address; use the "
            "32-bit format",
            name(), total);
        return;
    }

    std::vector<Vector3> vertices, normals;
    std::vector<Vector4> tangents, uvs[4];
    std::vector<Color> colors;
    std::vector<SubMesh> subMeshes;
    vertices.reserve(total);
    int dimension[4] = {2, 2, 2, 2};
    for (const Part& p : parts) {
        const Mesh& m = *p.mesh;
        // Without matrices the identity takes the same path: nothing moves and nothing counts as
        // mirrored.
        const Matrix4x4 matrix = useMatrices ? p.instance->transform : Matrix4x4::identity;
        // Normals go by the inverse transpose so that non-uniform scale keeps them
        // perpendicular to their surfaces.
        const Matrix4x4 normalMatrix = matrix.inverse().transpose();
        const bool mirrored = matrix.determinant() < 0;
        // The number of vertices already written, which is what this part's indices must be
        // shifted by. It has to be read before the part's own vertices are appended.
        const int offset = static_cast<int>(vertices.size());
        const size_t n = m.vertices_.size();

        for (const Vector3& v : m.vertices_)
            vertices.push_back(matrix.MultiplyPoint3x4(v));
        // If one part has normals, all parts must supply an entry per vertex, or the arrays would
        // no longer line up. The same holds for tangents, colours and UVs below, each with its own
        // filler.
        if (anyNormals) {
            for (size_t i = 0; i < n; ++i)
                normals.push_back(i < m.normals_.size()
                                      ? normalMatrix.MultiplyVector(m.normals_[i]).normalized()
                                      : Vector3::zero);
        }
        if (anyTangents) {
            for (size_t i = 0; i < n; ++i) {
                if (i < m.tangents_.size()) {
                    const Vector4& t = m.tangents_[i];
                    const Vector3 d = matrix.MultiplyVector({t.x, t.y, t.z}).normalized();
                    // Mirroring reverses the cross product of normal and tangent relative to the
                    // bitangent, so the sign must flip. With scale (-1,1,1), normal (0,0,1) and
                    // tangent (1,0,0), the tangent becomes (-1,0,0) and the cross product
                    // (0,-1,0), while the bitangent stays (0,1,0).
                    tangents.emplace_back(d.x, d.y, d.z, mirrored ? -t.w : t.w);
                } else {
                    tangents.emplace_back();
                }
            }
        }
        if (anyColors) {
            for (size_t i = 0; i < n; ++i)
                colors.push_back(i < m.colors_.size() ? m.colors_[i] : Color::white);
        }
        for (int c = 0; c < 4; ++c) {
            if (!anyUV[c]) continue;
            // The widest input wins, so a two-component part combined with a four-component one
            // yields 4. Parts without the channel have no say.
            if (!m.uvs_[c].empty()) dimension[c] = std::max(dimension[c], m.uvDimension_[c]);
            for (size_t i = 0; i < n; ++i) {
                Vector4 uv = i < m.uvs_[c].size() ? m.uvs_[c][i] : Vector4();
                // Scale comes before offset: u = 0.5 with scale 0.25 and offset 0.5 becomes 0.625.
                // This runs only when at least one part has uv1.
                if (c == 1 && hasLightmapData) {
                    const Vector4& so = p.instance->lightmapScaleOffset;
                    uv.x = uv.x * so.x + so.z;
                    uv.y = uv.y * so.y + so.w;
                }
                uvs[c].push_back(uv);
            }
        }

        const SubMesh& src = m.subMeshes_[static_cast<size_t>(p.instance->subMeshIndex)];
        // When merging, only the first part opens a sub-mesh and later ones append to it;
        // otherwise each part opens its own.
        if (!mergeSubMeshes || subMeshes.empty()) {
            subMeshes.push_back({});
            subMeshes.back().topology = src.topology;
        }
        SubMesh& dst = subMeshes.back();
        // Marks where this part's indices begin, so that the winding swap below doesn't touch
        // parts merged earlier. Base vertices are folded into the indices, so the result's own
        // stays 0: index 2 with base vertex 10 and offset 100 is stored as 112.
        const size_t first = dst.indices.size();
        for (int i : src.indices)
            dst.indices.push_back(i + src.baseVertex + offset);
        // A mirroring matrix turns faces inside out; reversing the winding keeps
        // them facing the way they did.
        if (mirrored && src.topology == MeshTopology::Triangles) {
            for (size_t i = first; i + 2 < dst.indices.size(); i += 3)
                std::swap(dst.indices[i + 1], dst.indices[i + 2]);
        }
    }
    // With no usable instance the mesh ends up empty, but the at-least-one sub-mesh rule still has
    // to hold.
    if (subMeshes.empty()) subMeshes.push_back({});

    vertices_ = std::move(vertices);
    normals_ = std::move(normals);
    tangents_ = std::move(tangents);
    colors_ = std::move(colors);
    for (int c = 0; c < 4; ++c) {
        uvs_[c] = std::move(uvs[c]);
        uvDimension_[c] = dimension[c];
    }
    subMeshes_ = std::move(subMeshes);
    RecalculateBounds();
}

}  // namespace engine
