// SkinnedMeshRenderer: draws its own shared mesh with blend-shape weights applied on the CPU.
// Weights are in [0, 100] (100 = the shape's full offset); the blended copy is rebuilt only when a
// weight or the mesh changed.
#pragma once

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

#include <memory>
#include <vector>

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() = default;

  void Visit(FieldVisitor& v) override;  // base fields, "mesh", "blendShapeWeights"

  Mesh* SharedMesh() const { return mesh_.Get(); }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);

  // The weight of blend shape `index`; 0 for an index the mesh does not have.
  float GetBlendShapeWeight(int index) const;
  // Clamped to [0, 100]; an index outside the mesh's shapes is refused with a log error.
  void SetBlendShapeWeight(int index, float weight);

  // The mesh with the current weights applied (the shared mesh itself when every weight is 0).
  const Mesh* BakeMesh();
  const Mesh* RenderMesh() override { return BakeMesh(); }
  const Mesh* LocalMesh() const override { return mesh_.Get(); }

 private:
  AssetRef<Mesh> mesh_;
  std::vector<float> weights_;
  Mesh baked_;
  uint64_t bakedFrom_ = 0;  // mesh version the bake used
  bool bakeDirty_ = true;
};

}  // namespace engine
