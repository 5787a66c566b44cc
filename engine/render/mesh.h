// Mesh: vertex streams (positions, normals, uvs, optional colours), triangle lists per sub-mesh,
// bounds and blend shapes. Plain CPU data; the renderer uploads it to GL when its version changes.
// A mesh may be rebuilt every frame (the vision cone): mark it dynamic so uploads reuse buffers.
// As a content asset ({"type": "Mesh", "shape": "Box", "size": [1, 1, 1]}) it is built by one of the
// registered shapes (mesh_builder.h), or from its listed "positions"/"triangles".
#pragma once

#include "engine/core/bounds.h"
#include "engine/serialize/asset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One blend shape: offsets added to the base mesh, scaled by weight / 100 (one frame at weight 100).
struct BlendShape {
  std::string name;
  std::vector<Vec3> deltaPositions;  // one per vertex
  std::vector<Vec3> deltaNormals;    // one per vertex, or empty (normals then stay)
};

// The name of a shape a Mesh asset or a ProceduralMesh builds ("Box", "Island"). The builders
// behind the names are registered (MeshBuilder::Register in mesh_builder.h), so files may name any
// registered shape; in files and dumps the field reads as one of those names.
class MeshShape {
 public:
  MeshShape() = default;                        // "None": no shape
  MeshShape(const char* name) : name_(name) {}  // NOLINT: a shape is spelled by its name
  explicit MeshShape(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  bool IsNone() const { return name_ == "None"; }
  bool operator==(const MeshShape&) const = default;
  auto operator<=>(const MeshShape&) const = default;
  void VisitAs(FieldVisitor& v, std::string_view field);  // an enum of MeshBuilder::Names()

 private:
  std::string name_ = "None";
};

class Mesh : public Asset {
 public:
  Mesh() = default;
  Mesh(const Mesh& other);  // a new mesh with the same data (GPU copy not shared)
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh() override;

  void Visit(FieldVisitor& v) override;
  void OnLoaded() override;  // builds the named shape, or checks the listed data

  void Clear();  // no vertices, one empty sub-mesh, no blend shapes

  // Each stream has a copying and a moving setter. The copy goes into the mesh's own storage and
  // reuses its capacity, so a mesh rebuilt every frame from the caller's scratch buffers (a view
  // cone) allocates nothing once both have grown to size.
  const std::vector<Vec3>& Vertices() const { return positions_; }
  void SetVertices(const std::vector<Vec3>& positions);  // other streams of another length are dropped
  void SetVertices(std::vector<Vec3>&& positions);
  const std::vector<Vec3>& Normals() const { return normals_; }
  void SetNormals(const std::vector<Vec3>& normals);
  void SetNormals(std::vector<Vec3>&& normals);
  const std::vector<Vec2>& Uvs() const { return uvs_; }
  void SetUvs(const std::vector<Vec2>& uvs);
  void SetUvs(std::vector<Vec2>&& uvs);
  const std::vector<Color>& Colors() const { return colors_; }  // empty = white
  void SetColors(const std::vector<Color>& colors);
  void SetColors(std::vector<Color>&& colors);
  int VertexCount() const { return static_cast<int>(positions_.size()); }

  // Triangles: three vertex indices each, counter-clockwise seen from the front.
  int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int count);  // at least 1
  const std::vector<uint32_t>& Triangles(int subMesh = 0) const;
  // Indices out of range are refused with a log error (the sub-mesh keeps its old triangles).
  bool SetTriangles(const std::vector<uint32_t>& indices, int subMesh = 0);
  bool SetTriangles(std::vector<uint32_t>&& indices, int subMesh = 0);
  std::vector<uint32_t> AllTriangles() const;  // every sub-mesh's, in order
  int TriangleCount() const;                   // over all sub-meshes

  // Area-weighted vertex normals from the triangles; vertices shared by faces get smooth normals,
  // split vertices keep flat ones (the builders split them for the low-poly look).
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& LocalBounds() const { return bounds_; }  // updated by SetVertices and RecalculateBounds

  // Blend shapes (frame weight 100).
  int BlendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
  const BlendShape& GetBlendShape(int index) const { return blendShapes_.at(static_cast<size_t>(index)); }
  int BlendShapeIndex(std::string_view name) const;  // -1 when there is none
  // Adds a shape; deltas must match the vertex count (else refused with a log error, returns -1).
  int AddBlendShape(BlendShape shape);
  void ClearBlendShapes();

  // Rebuilt often: GL buffers are updated in place rather than made anew.
  void MarkDynamic() { dynamic_ = true; }
  bool Dynamic() const { return dynamic_; }
  uint64_t Version() const { return version_; }  // grows with every change

  // Renderer side: GL buffers for this mesh (created or updated as needed). 0 without GL.
  struct Gpu {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    uint32_t context = 0;
    size_t vboBytes = 0, iboBytes = 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    bool facetNormals = false;
  };  // flat mesh uploaded with shared corners (mesh_gpu.cpp)
  const Gpu& Upload() const;

 private:
  void Changed() { ++version_; }
  void VerticesSet(size_t before);  // the checks and bounds that follow new vertices (`before`: the old count)
  // Whether indices fit the vertices (logs why not); makes room for the sub-mesh when they do.
  bool TrianglesFit(const std::vector<uint32_t>& indices, int subMesh);

  std::vector<Vec3> positions_, normals_;
  std::vector<Vec2> uvs_;
  std::vector<Color> colors_;
  std::vector<std::vector<uint32_t>> subMeshes_{1};
  std::vector<BlendShape> blendShapes_;
  Bounds bounds_;
  bool dynamic_ = false;
  uint64_t version_ = 1;
  mutable Gpu gpu_;

  // Asset fields: the shape to build and its parameters.
  MeshShape shape_;
  Vec3 size_{1, 1, 1};
  int segments_ = 0;   // 0 = the shape's default
  uint32_t seed_ = 0;  // seeded shapes (islands, rocks, plants) vary with it
};

}  // namespace engine
