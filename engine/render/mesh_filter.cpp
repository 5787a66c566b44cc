/*
 * Hands out an object's mesh, shared until InstanceMesh swaps in a private copy, which LocalMesh
 * then finds too.
 */
#include "engine/render/mesh_filter.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

void MeshFilter::Visit(FieldVisitor& v) {
  v.Field("mesh", mesh_);
  // A loaded mesh may be shared, so the next InstanceMesh has to copy again.
  if (v.IsLoading()) ownCopy_ = false;
}

Mesh* MeshFilter::InstanceMesh() {
  if (!ownCopy_) {
    // With no mesh set, the filter gets an empty one to fill.
    mesh_ = AssetRef<Mesh>(mesh_ ? std::make_shared<Mesh>(*mesh_) : std::make_shared<Mesh>());
    ownCopy_ = true;
  }
  return mesh_.Get();
}

const Mesh* MeshRenderer::LocalMesh() const {
  if (!HasGameObject()) return nullptr;
  const MeshFilter* f = gameObject().GetComponent<MeshFilter>();
  return f ? f->SharedMesh() : nullptr;
}

}  // namespace engine
