// MeshRenderer: draws the MeshFilter's mesh of its object, sub-mesh i with material i (the last
// material serves the sub-meshes beyond the list; none at all draws with Material::Default()).
#pragma once

#include "engine/render/renderer.h"

namespace engine {

class MeshFilter;

class MeshRenderer : public Renderer {
 public:
  const Mesh* RenderMesh() override { return LocalMesh(); }
  const Mesh* LocalMesh() const override;
};

}  // namespace engine
