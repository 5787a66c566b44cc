#include "game/mat_editor/material_setter.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/mat_editor/material_selector.h"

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

// A setter hashed by the tools is on the selector's list; one written by hand into content joins
// it, and so does one in a template copied at run time (a level layout's islands and quays), which
// no scene build reached: otherwise the level's pattern, chosen a moment later, would pass it by.
void MaterialSetter::JoinSelector() {
  if (allRenderers.empty())
    for (engine::Renderer* r : gameObject().GetComponents<engine::Renderer>()) allRenderers.emplace_back(r);
  if (MaterialSelector* selector = MaterialSelector::Self()) {
    auto& list = selector->allSetters;
    if (std::find(list.begin(), list.end(), engine::Ref<MaterialSetter>(this)) == list.end()) list.emplace_back(this);
  }
}

void MaterialSetter::OnCreate() {
  if (index >= 0) JoinSelector();
  if (_InitializeMode == InitializeMode::OnCreate) ApplyAllMaterials();
}

void MaterialSetter::OnFirstFrame() {
  if (_InitializeMode == InitializeMode::BeforeFirstFrame) ApplyAllMaterials();
}

std::string MaterialSetter::BuildLable(const engine::GameObject& object, const std::string& rendererType) {
  std::string label = object.Name() + "::" + rendererType;
  for (const engine::Transform* p = object.transform().Parent(); p; p = p->Parent()) label.insert(0, p->gameObject().Name() + "/");
  return label;
}

void MaterialSetter::ToHash() {
  allRenderers.clear();
  for (engine::Renderer* r : gameObject().GetComponents<engine::Renderer>()) allRenderers.emplace_back(r);
  engine::Renderer* first = allRenderers.empty() ? nullptr : allRenderers.front().Get();
  if (!first) {
    engine::Log::Error("MaterialSetter: the object has no renderer, so there are no materials to register", this);
    return;
  }
  lable = BuildLable(gameObject(), first->TypeName());
  MaterialSelector::AssignNewHash(*this, index, first->SharedMaterials());
  engine::Log::Info(fmt::format("New Setter was inited with parametrs: {0}\nIndex: {1}", lable, index), this);
}

void MaterialSetter::ApplyAllMaterials() {
  if (index < 0) {
    engine::Log::Error("Invalid material index. Use ToHash previosly for registration item", this);
    return;
  }
  MaterialSelector* selector = MaterialSelector::Self();
  MaterialInstallerData::PropertyField* entry = selector ? selector->Read(index) : nullptr;
  if (!entry) {
    engine::Log::Error(fmt::format("Unknow index [{0}]. Maybe you delete this item in MatEditor? Please, reuse ToCash or reassign valid index", index),
                       this);
    return;
  }
  for (const auto& r : allRenderers)
    if (engine::Renderer* renderer = r.Get()) entry->AssignedAllMaterialsTo(*renderer);
}

}  // namespace MatEditor
