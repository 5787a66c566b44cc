// MeshFilter: the mesh of an object, drawn by the MeshRenderer beside it.
#pragma once

#include "engine/core/component.h"
#include "engine/render/mesh.h"

#include <memory>

namespace engine {

class MeshFilter : public Component {
 public:
  MeshFilter() = default;

  void Visit(FieldVisitor& v) override;  // "mesh": a Mesh asset

  Mesh* SharedMesh() const { return mesh_.Get(); }
  const std::shared_ptr<Mesh>& SharedMeshPtr() const { return mesh_.Shared(); }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    ownCopy_ = false;
  }
  // A mesh of this filter's own: the shared one is copied on first call, later calls return the copy.
  Mesh* InstanceMesh();

 private:
  AssetRef<Mesh> mesh_;
  bool ownCopy_ = false;
};

}  // namespace engine
