/*
 * Keeps a mesh's vertex data, triangles and blend shapes on the CPU and keeps them consistent with
 * each other. Data arrives through loading, where Visit fills the fields and OnLoaded then builds
 * or repairs them, or through the setters. Triangles and blend shapes are checked against the
 * current positions, so vertices must be set first. Edits end in Changed, while normals are
 * recomputed only on request or when loaded data lacks a matching set.
 */
#include "engine/render/mesh.h"

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_builder.h"

#include <algorithm>

namespace engine {

namespace {
// "Mesh 'Art/hull.json'" for content meshes, "Mesh" for those built in code.
std::string Label(const Mesh& m) { return m.AssetPath().empty() ? "Mesh" : "Mesh '" + m.AssetPath() + "'"; }
}  // namespace

// A copy is a new asset: it does not share the original's path.
Mesh::Mesh(const Mesh& other)  // NOLINT(bugprone-copy-constructor-init)
    : Asset(),
      positions_(other.positions_),
      normals_(other.normals_),
      uvs_(other.uvs_),
      colors_(other.colors_),
      subMeshes_(other.subMeshes_),
      blendShapes_(other.blendShapes_),
      bounds_(other.bounds_),
      dynamic_(other.dynamic_),
      shape_(other.shape_),
      size_(other.size_),
      segments_(other.segments_),
      seed_(other.seed_) {}

// The copy constructor leaves gpu_ out of its list, so destroying a copy does not release the
// original's handles.
Mesh::~Mesh() { gl::ReleaseMesh(gpu_.vao, gpu_.vbo, gpu_.ibo, gpu_.context); }

// Vertex colours, blend shapes and the dynamic flag are not visited, so they have to be set from
// code.
void Mesh::Visit(FieldVisitor& v) {
  v.Field("shape", shape_);
  v.Field("size", size_);
  v.Field("segments", segments_);
  v.Field("seed", seed_);
  v.Field("positions", positions_);
  v.Field("normals", normals_);
  v.Field("uvs", uvs_);
  v.Field("subMeshes", subMeshes_);
}

void Mesh::OnLoaded() {
  // A named shape takes priority: the builder receives the mesh, and the checks below on listed
  // data are skipped.
  if (!shape_.IsNone()) {
    MeshBuilder::Build(*this, shape_, size_, segments_, seed_);
    return;
  }
  if (subMeshes_.empty()) subMeshes_.resize(1);
  for (size_t s = 0; s < subMeshes_.size(); ++s) {
    auto& tris = subMeshes_[s];
    // With 4 positions the valid indices are 0 to 3, so a list holding a 4 is bad, and so is one
    // of 5 indices.
    bool bad = tris.size() % 3 != 0 || std::any_of(tris.begin(), tris.end(), [&](uint32_t i) { return i >= positions_.size(); });
    if (bad) {
      Log::Error(fmt::format("{}: sub-mesh {} has {} indices, not whole triangles of the {} positions; dropped", Label(*this), s,
                             tris.size(), positions_.size()));
      // Emptied rather than erased, so the sub-meshes after it keep their numbers.
      tris.clear();
    }
  }
  // Has to follow the index check, because RecalculateNormals looks up positions without testing
  // the range.
  if (normals_.size() != positions_.size()) RecalculateNormals();
  if (!uvs_.empty() && uvs_.size() != positions_.size()) uvs_.clear();
  RecalculateBounds();
  Changed();
}

void Mesh::Clear() {
  positions_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  // One empty sub-mesh remains, so sub-mesh 0 still exists after clearing.
  subMeshes_.assign(1, {});
  blendShapes_.clear();
  bounds_ = Bounds();
  Changed();
}

void Mesh::SetVertices(const std::vector<Vec3>& positions) {
  // The old count must be read before the assignment replaces it; VerticesSet needs it to tell
  // whether the mesh shrank.
  size_t before = positions_.size();
  positions_ = positions;
  VerticesSet(before);
}
void Mesh::SetVertices(std::vector<Vec3>&& positions) {
  size_t before = positions_.size();
  positions_ = std::move(positions);
  VerticesSet(before);
}

// Attributes survive only if their count still matches the new positions. When the mesh shrinks, a
// sub-mesh with any index out of range loses all its triangles: going from 4 vertices to 3 clears
// one holding 0, 2, 3. Normals dropped here are not rebuilt, so the caller sets them or calls
// RecalculateNormals.
void Mesh::VerticesSet(size_t before) {
  size_t n = positions_.size();
  if (normals_.size() != n) normals_.clear();
  if (uvs_.size() != n) uvs_.clear();
  if (colors_.size() != n) colors_.clear();
  // Triangles that fitted the old vertices fit as many or more (a mesh rebuilt every frame keeps its count).
  if (n < before)
    for (auto& tris : subMeshes_)
      if (std::any_of(tris.begin(), tris.end(), [n](uint32_t i) { return i >= n; })) tris.clear();
  RecalculateBounds();
  Changed();
}

// Stored without a size check. Call it after SetVertices, which discards normals whose count
// differs from the new positions.
void Mesh::SetNormals(const std::vector<Vec3>& normals) {
  normals_ = normals;
  Changed();
}
void Mesh::SetNormals(std::vector<Vec3>&& normals) {
  normals_ = std::move(normals);
  Changed();
}
void Mesh::SetUvs(const std::vector<Vec2>& uvs) {
  uvs_ = uvs;
  Changed();
}
void Mesh::SetUvs(std::vector<Vec2>&& uvs) {
  uvs_ = std::move(uvs);
  Changed();
}
void Mesh::SetColors(const std::vector<Color>& colors) {
  colors_ = colors;
  Changed();
}
void Mesh::SetColors(std::vector<Color>&& colors) {
  colors_ = std::move(colors);
  Changed();
}

void Mesh::SetSubMeshCount(int count) {
  // At least one sub-mesh is kept, even for zero or a negative count. Shrinking drops the
  // triangles of the last ones; growing adds empty ones.
  subMeshes_.resize(static_cast<size_t>(std::max(1, count)));
  Changed();
}

const std::vector<uint32_t>& Mesh::Triangles(int subMesh) const {
  // A static empty list gives the returned reference something that outlives the call.
  static const std::vector<uint32_t> kNone;
  if (subMesh < 0 || subMesh >= SubMeshCount()) return kNone;
  return subMeshes_[static_cast<size_t>(subMesh)];
}

bool Mesh::SetTriangles(const std::vector<uint32_t>& indices, int subMesh) {
  // Must run before the assignment, since it also grows subMeshes_ so that the index below exists.
  if (!TrianglesFit(indices, subMesh)) return false;
  subMeshes_[static_cast<size_t>(subMesh)] = indices;
  Changed();
  return true;
}
bool Mesh::SetTriangles(std::vector<uint32_t>&& indices, int subMesh) {
  // A refused list has not been moved from yet, so the caller still has its contents.
  if (!TrianglesFit(indices, subMesh)) return false;
  subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
  Changed();
  return true;
}

bool Mesh::TrianglesFit(const std::vector<uint32_t>& indices, int subMesh) {
  if (subMesh < 0) {
    Log::Error(fmt::format("{}: sub-mesh index {} is negative", Label(*this), subMesh));
    return false;
  }
  if (indices.size() % 3 != 0) {
    Log::Error(fmt::format("{}: {} triangle indices is not a multiple of 3", Label(*this), indices.size()));
    return false;
  }
  size_t n = positions_.size();
  if (auto it = std::find_if(indices.begin(), indices.end(), [n](uint32_t i) { return i >= n; }); it != indices.end()) {
    Log::Error(fmt::format("{}: triangle index {} is out of range ({} vertices)", Label(*this), *it, n));
    return false;
  }
  // Grows only after every check has passed, so a refused list leaves the mesh unchanged. Setting
  // sub-mesh 2 on a mesh with one makes three, with number 1 empty.
  if (subMesh >= SubMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
  return true;
}

std::vector<uint32_t> Mesh::AllTriangles() const {
  std::vector<uint32_t> out;
  for (auto& s : subMeshes_) out.insert(out.end(), s.begin(), s.end());
  return out;
}

int Mesh::TriangleCount() const {
  size_t n = 0;
  for (auto& s : subMeshes_) n += s.size() / 3;
  return static_cast<int>(n);
}

// Sums the face normals at each vertex, then normalises. Vertices shared between faces come out
// smooth, while faces with their own vertices stay flat.
void Mesh::RecalculateNormals() {
  normals_.assign(positions_.size(), Vec3(0));
  for (auto& tris : subMeshes_) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      // For a = (0, 0, 0), b = (1, 0, 0), c = (0, 0, 1) the cross product below is (0, 1, 0), so
      // this winding faces up.
      uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
      // Our world is left-handed with counter-clockwise fronts seen from outside, so the front
      // normal is (c - a) x (b - a); its length (twice the area) weights the average.
      Vec3 n = glm::cross(positions_[c] - positions_[a], positions_[b] - positions_[a]);
      normals_[a] += n;
      normals_[b] += n;
      normals_[c] += n;
    }
  }
  for (auto& n : normals_) {
    float len = glm::length(n);
    // A vertex used by no triangle, or only by ones without area, has a sum near zero; it gets
    // straight up instead of a division by zero.
    n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  }
  Changed();
}

// Does not call Changed itself; the callers here do so afterwards.
void Mesh::RecalculateBounds() {
  if (positions_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Component by component on plain floats: glm's per-component functors cost a view cone's redraw
  // more than the rest of its mesh.
  float lx = positions_[0].x, ly = positions_[0].y, lz = positions_[0].z, hx = lx, hy = ly, hz = lz;
  // The limits start at the first position rather than at zero, so a mesh far from the origin does
  // not get bounds stretched back to it.
  for (const Vec3& p : positions_) {
    lx = p.x < lx ? p.x : lx;
    ly = p.y < ly ? p.y : ly;
    lz = p.z < lz ? p.z : lz;
    hx = hx < p.x ? p.x : hx;
    hy = hy < p.y ? p.y : hy;
    hz = hz < p.z ? p.z : hz;
  }
  bounds_ = Bounds::FromMinMax(Vec3(lx, ly, lz), Vec3(hx, hy, hz));
}

// With duplicate names the first one added wins; -1 means none matched.
int Mesh::BlendShapeIndex(std::string_view name) const {
  for (size_t i = 0; i < blendShapes_.size(); ++i)
    if (blendShapes_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Needs one position offset per vertex, while normal offsets may be left out entirely. The
// returned index stays valid until the shapes are cleared, because new ones go at the end.
int Mesh::AddBlendShape(BlendShape shape) {
  if (shape.deltaPositions.size() != positions_.size() ||
      (!shape.deltaNormals.empty() && shape.deltaNormals.size() != positions_.size())) {
    Log::Error(fmt::format("{}: blend shape '{}' has {} offsets for {} vertices; refused", Label(*this), shape.name,
                           shape.deltaPositions.size(), positions_.size()));
    return -1;
  }
  blendShapes_.push_back(std::move(shape));
  Changed();
  return static_cast<int>(blendShapes_.size()) - 1;
}

void Mesh::ClearBlendShapes() {
  blendShapes_.clear();
  Changed();
}

}  // namespace engine
