// TransparentMaterial: swaps every material of its object's mesh renderer for one see-through
// material and back (scene wiring calls the two methods, e.g. from a button's click list).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

#include <memory>
#include <vector>

namespace MatEditor {

class TransparentMaterial : public engine::Component {
 public:
  engine::AssetRef<engine::Material> transparentMaterial;          // set in content
  engine::Ref<engine::MeshRenderer> meshRender;                    // the renderer on this object
  std::vector<std::shared_ptr<engine::Material>> defaultMaterial;  // the renderer's own materials, saved
  std::vector<std::shared_ptr<engine::Material>> materials;        // the working array

  void Visit(engine::FieldVisitor& v) override;  // transparentMaterial
  void OnFirstFrame() override;

  void SetTransparentMaterial();
  void SetDefaultMaterial();
};

}  // namespace MatEditor
