/*
 * Decides when a setter hashes, joins the selector's list and dresses its object: an edit hashes
 * or joins, while creation and the first frame dress it according to _InitializeMode.
 */
#include "game/mat_editor/material_setter.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

#include <fmt/format.h>

#include <algorithm>

namespace MatEditor {

ENGINE_REGISTER_COMPONENT(MatEditor::MaterialSetter)
    .Method("ApplyAllMaterials", &MaterialSetter::ApplyAllMaterials)
    .Method("ToHash", &MaterialSetter::ToHash);

void MaterialSetter::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("index", index);
  v.Field("_InitializeMode", _InitializeMode);
  v.Field("allRenderers", allRenderers);
  v.Field("lable", lable);
}

void MaterialSetter::OnEdited() {
  if (index < 0) {
    ToHash();
    return;
  }
  JoinSelector();
}

void MaterialSetter::OnCreate() {
  // Joining comes before dressing because it fills an empty allRenderers, the list
  // ApplyAllMaterials walks.
  if (index >= 0) JoinSelector();
  if (_InitializeMode == InitializeMode::OnCreate) ApplyAllMaterials();
}

void MaterialSetter::OnFirstFrame() {
  if (_InitializeMode == InitializeMode::BeforeFirstFrame) ApplyAllMaterials();
}

std::string MaterialSetter::BuildLable(const engine::GameObject& object, const std::string& rendererType) {
  std::string label = object.Name() + "::" + rendererType;
  // Each ancestor goes in front, so the root ends up first: "Quay::R" under "Isle" under "Level"
  // becomes "Isle/Quay::R", then "Level/Isle/Quay::R".
  for (const engine::Transform* p = object.transform().Parent(); p; p = p->Parent())
    label.insert(0, p->gameObject().Name() + "/");
  return label;
}

}  // namespace MatEditor
