/*
 * Swaps the mesh renderer's materials and restores them from two arrays filled on the first frame:
 * one keeps the originals, the other is overwritten and handed to the renderer at each swap. Until
 * a renderer has been found, both swaps do nothing.
 */
#include "game/mat_editor/transparent_material.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

#include <algorithm>

namespace MatEditor {

ENGINE_REGISTER_COMPONENT(MatEditor::TransparentMaterial)
    .Method("SetTransparentMaterial", &TransparentMaterial::SetTransparentMaterial)
    .Method("SetDefaultMaterial", &TransparentMaterial::SetDefaultMaterial);

void TransparentMaterial::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("transparentMaterial", transparentMaterial);
}

void TransparentMaterial::OnFirstFrame() {
  meshRender = GetComponent<engine::MeshRenderer>();
  if (!meshRender) {
    engine::Log::Error("TransparentMaterial: no MeshRenderer on this object", this);
    return;
  }
  materials = meshRender->Materials();
  defaultMaterial = materials;
}

void TransparentMaterial::SetTransparentMaterial() {
  engine::MeshRenderer* renderer = meshRender.Get();
  if (!renderer) return;
  std::fill(materials.begin(), materials.end(), transparentMaterial.Shared());
  renderer->SetMaterials(materials);
}

void TransparentMaterial::SetDefaultMaterial() {
  engine::MeshRenderer* renderer = meshRender.Get();
  if (!renderer) return;
  // Copying needs as much room in materials as defaultMaterial has elements. Both start from the
  // same list and neither swap resizes them.
  std::copy(defaultMaterial.begin(), defaultMaterial.end(), materials.begin());
  renderer->SetMaterials(materials);
}

}  // namespace MatEditor
