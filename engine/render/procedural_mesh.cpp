/*
 * Turns shape parameters into meshes and hands them to the MeshFilter of the object. OnCreate goes
 * through Rebuild, which checks the shape, asks Shared for the mesh and logs a refusal; Prewarm
 * calls Shared directly for a whole template. Both paths meet in one process-wide map keyed by the
 * parameters, so equal parameters yield the same Mesh object, and a change made to it shows on its
 * other users too. The map has no lock, so calls must not overlap between threads.
 */
#include "engine/render/procedural_mesh.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace engine {

namespace {

using Key = std::tuple<std::string, float, float, float, int, uint32_t>;

std::map<Key, std::shared_ptr<Mesh>>& Cache() {
  static std::map<Key, std::shared_ptr<Mesh>> cache;
  return cache;
}

// Every axis positive, except the height of a shape that reads it otherwise (a plane's roughness).
bool SizeOk(const ShapeBuilder& shape, Vec3 s) {
  for (int k = 0; k < 3; ++k) {
    bool mayBeZero = shape.zeroHeight && k == 1;
    // NaN would slip through both comparisons, and as part of a Key it would break the ordering
    // std::map relies on; isfinite stops it here.
    if (!std::isfinite(s[k]) || s[k] < 0 || (s[k] == 0 && !mayBeZero)) return false;
  }
  return true;
}

}  // namespace

void ProceduralMesh::Visit(FieldVisitor& v) {
  v.Field("shape", shape);
  v.Field("size", size);
  v.Field("segments", segments);
  v.Field("seed", seed);
}

void ProceduralMesh::OnCreate() { Rebuild(); }

std::shared_ptr<Mesh> ProceduralMesh::Rebuild() {
  if (!MeshBuilder::Find(shape)) {
    Log::Error(fmt::format("ProceduralMesh on '{}': no shape is registered as '{}'; no mesh built",
                           HasGameObject() ? gameObject().Path() : std::string("?"), shape.Name()),
               this);
    return nullptr;
  }
  std::shared_ptr<Mesh> mesh = Shared(shape, size, segments, seed);
  if (!mesh) {
    Log::Error(
        fmt::format(
            "ProceduralMesh on '{}': size ({}, {}, {}) must be positive on every axis (a plane's y, its roughness, may be 0); no mesh built",
            HasGameObject() ? gameObject().Path() : std::string("?"), size.x, size.y, size.z),
        this);
    return nullptr;
  }
  if (!HasGameObject()) return mesh;
  MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
  if (!filter) filter = &gameObject().AddComponent<MeshFilter>();
  filter->SetSharedMesh(mesh);
  return mesh;
}

std::shared_ptr<Mesh> ProceduralMesh::Shared(const MeshShape& shape, Vec3 size, int segments, uint32_t seed) {
  const ShapeBuilder* builder = MeshBuilder::Find(shape);
  if (!builder || !SizeOk(*builder, size)) return nullptr;
  // Clamped as in the Make call below, so segments -3 and 0 share one entry.
  Key key{shape.Name(), size.x, size.y, size.z, std::max(0, segments), seed};
  auto& slot = Cache()[key];
  if (!slot) slot = MeshBuilder::Make(shape, size, std::max(0, segments), seed);
  return slot;
}

size_t ProceduralMesh::Prewarm(const GameObject& prototype) {
  const size_t before = Cache().size();
  for (ProceduralMesh* p : prototype.GetComponentsInChildren<ProceduralMesh>(true))
    Shared(p->shape, p->size, p->segments, p->seed);  // a refused size is named when a copy is made
  return Cache().size() - before;
}

size_t ProceduralMesh::CacheSize() { return Cache().size(); }
// Drops only the cache's references: a mesh still held elsewhere lives on, but the next request
// for its parameters builds a second one.
void ProceduralMesh::ClearCache() { Cache().clear(); }

ENGINE_REGISTER_COMPONENT(ProceduralMesh);

}  // namespace engine
