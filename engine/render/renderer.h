// Renderer: the base of the components that draw meshes (MeshRenderer, SkinnedMeshRenderer).
// It holds one material per sub-mesh. "Shared" materials are the assets themselves (changing one
// changes every renderer using it); Materials() gives this renderer its own copies on first use,
// like a per-object override. The renderer registers itself with its scene's RenderSystem while
// active and enabled.
#pragma once

#include "engine/core/bounds.h"
#include "engine/core/component.h"
#include "engine/render/material.h"

#include <memory>
#include <vector>

namespace engine {

class Mesh;

class Renderer : public Component {
 public:
  Renderer() = default;

  void Visit(FieldVisitor& v) override;  // "materials": list of material assets
  void OnActivate() override;
  void OnDeactivate() override;

  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  Material* SharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }
  void SetSharedMaterial(std::shared_ptr<Material> material);  // replaces the first slot

  // This renderer's own copies of its materials (made once; later SetMaterials replace them).
  const std::vector<std::shared_ptr<Material>>& Materials();
  void SetMaterials(std::vector<std::shared_ptr<Material>> materials) { SetSharedMaterials(std::move(materials)); }
  Material* GetMaterial();  // the first own copy, or null when there are no materials

  // The world-space box around what is drawn.
  Bounds WorldBounds() const;
  // The mesh that is drawn (after blend shapes for a skinned mesh); null when there is none.
  virtual const Mesh* RenderMesh() = 0;
  virtual const Mesh* LocalMesh() const = 0;  // the mesh whose bounds are used (no blending)

  // Shadows and sorting are not modelled; `sortingOrder` breaks ties among transparent surfaces.
  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  bool ownCopies_ = false;  // materials_ are this renderer's instances
  int sortingOrder_ = 0;
  bool registered_ = false;
};

}  // namespace engine
