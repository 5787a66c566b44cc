/*
 * Runs the scene's pattern switch and the part of a setter's work that depends on it. The static
 * calls go through a remembered selector, found by a scene search when none is registered. Hashing
 * runs from a setter to the selector and on to the registry, which gives back a slot; dressing
 * runs from the selector's list to each setter, which looks that slot up again. A setter therefore
 * needs a slot before it can be dressed.
 */
#include "game/mat_editor/material_selector.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/renderer.h"

#include <fmt/format.h>

#include <algorithm>

namespace MatEditor {

ENGINE_REGISTER_COMPONENT(MatEditor::MaterialSelector)
    .Method("Rehash", &MaterialSelector::Rehash)
    .Method("LoadMaterialsPattern", &MaterialSelector::LoadMaterialsPattern);

int SelectedPatternIndex() { return MaterialSelector::SelectedIndex(); }

void MaterialSelector::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("selectedIndex", selectedIndex);
  v.Field("selectorEnabled", enabled);
  v.Field("data", data);
  v.Field("allSetters", allSetters);
}

// Three cases: no selector is registered and this one takes the place; Self has already found this
// one by its search and nothing is left to do; or another live selector holds the place and this
// one goes.
void MaterialSelector::OnCreate() {
  MaterialSelector* self = _self.Get();
  if (!self) {
    _self = this;
    return;
  }
  if (self != this) {
    engine::Log::Warning("MaterialSelector: the scene has a selector already; this one removes itself", this);
    engine::Scene::Active().Destroy(this);
  }
}

// When the search finds nothing, _self stays empty and the next call searches again.
MaterialSelector* MaterialSelector::Self() {
  if (MaterialSelector* self = _self.Get()) return self;
  MaterialSelector* found = engine::Scene::Active().FindFirst<MaterialSelector>();
  _self = found;
  return found;
}

int MaterialSelector::SelectedIndex() {
  MaterialSelector* self = Self();
  return self ? self->selectedIndex : 0;
}

std::string MaterialSelector::SelectedPattern() {
  MaterialSelector* self = Self();
  if (!self || !self->data) return {};
  return self->data->ReadIndex(self->selectedIndex);
}

bool MaterialSelector::IsEnabled() {
  // Reads _self without the scene search, so the answer is false until a selector has registered
  // or Self has found one.
  MaterialSelector* self = _self.Get();
  return self && self->enabled;
}

bool MaterialSelector::SupportPatternIndex(int index) {
  MaterialSelector* self = Self();
  return self && self->data && self->data->SupportPatternIndex(index);
}

bool MaterialSelector::ChangeGlobalIndex(int newValue, bool asyncChange) {
  MaterialSelector* self = Self();
  // This check also fails without a selector or a registry, so both are set once the block is
  // passed. The message tests self first, because self->data can't be read without it.
  if (!SupportPatternIndex(newValue)) {
    engine::Log::Error(
        fmt::format("Unsupported pattern index {} ({})", newValue,
                    !self         ? "the scene has no MaterialSelector"
                    : !self->data ? "the selector has no registry"
                                  : fmt::format("the registry has {} patterns", self->data->SupportPatternsCount())),
        self);
    return false;
  }
  // Set before any dressing, since ApplyAllMaterials is given no pattern number.
  self->selectedIndex = newValue;
  if (!asyncChange) {
    for (size_t i = 0; i < self->allSetters.size(); ++i)
      if (MaterialSetter* setter = self->allSetters[i].Get()) setter->ApplyAllMaterials();
  } else {
    // A change made while an earlier one is still running ends the old routine, so two never walk
    // the list together.
    self->asyncChangeRoutine.Dispose();
    self->asyncChangeRoutine = engine::StartRoutine(self, self->ChangeGradually());
  }
  // After a gradual change has started, listeners can run while some setters still wear the
  // previous pattern.
  self->OnSelectedIndexChangeHandler.Raise(newValue);
  return true;
}

engine::Routine MaterialSelector::ChangeGradually() {
  // The list is read afresh each step: setters may come and go between frames.
  for (size_t i = 0; i < allSetters.size(); ++i) {
    // The first setter needs no wait, so three setters take two waits; a destroyed one still uses
    // up its turn.
    if (i > 0) co_await engine::NextFrame{};
    // The list may have shrunk during the wait, after the loop's own test was made.
    if (i >= allSetters.size()) break;
    if (MaterialSetter* setter = allSetters[i].Get()) setter->ApplyAllMaterials();
  }
}

void MaterialSelector::Rehash() {
  std::vector<engine::Ref<MaterialSetter>> live;
  for (const auto& s : allSetters)
    if (s.IsAlive()) live.push_back(s);
  allSetters = live;  // listed already, so AssignNewHash adds no second entry
  for (const auto& s : live)
    if (MaterialSetter* setter = s.Get()) setter->ToHash();
}

void MaterialSelector::LoadMaterialsPattern() {
  if (allSetters.empty()) {
    engine::Log::Info("Empty register. Add MaterialSetters in Scene", this);
    return;
  }
  // Positions count from 0: with three patterns, 3 is already turned away.
  if (!data || selectedIndex >= data->SupportPatternsCount()) {
    engine::Log::Error("Selected index has unregistred pattern. Use the MatEditor to register new pattern", this);
    return;
  }
  for (const auto& s : allSetters)
    if (MaterialSetter* setter = s.Get()) setter->ApplyAllMaterials();
}

void MaterialSelector::AssignNewHash(MaterialSetter& setter, int& index, const MaterialList& mat) {
  MaterialSelector* self = Self();
  if (!self) {
    engine::Log::Error("MaterialSelector: the scene has no MaterialSelector to register the setter with", &setter);
    return;
  }
  self->internal_AssignNewHash(setter, index, mat);
}

// Without a registry the setter is not listed and index keeps its value; otherwise index takes
// whatever slot Write returns.
void MaterialSelector::internal_AssignNewHash(MaterialSetter& setter, int& index, const MaterialList& mat) {
  if (!data) {
    engine::Log::Error("MaterialSelector: no registry (data) is set; the setter stays unregistered", &setter);
    return;
  }
  if (std::find(allSetters.begin(), allSetters.end(), engine::Ref<MaterialSetter>(&setter)) == allSetters.end())
    allSetters.emplace_back(&setter);
  index = data->Write(setter, mat);
}

// ---- a setter's work with the selector ---------------------------------------------------------------
// Joining, hashing and dressing are done against the scene's selector, so they live here: the setter's
// own file stays below the selector, which holds setters.

// A setter hashed by the tools is on the selector's list; one written by hand into content joins
// it, and so does one in a template copied at run time (a level layout's islands and quays), which
// no scene build reached: otherwise the level's pattern, chosen a moment later, would pass it by.
void MaterialSetter::JoinSelector() {
  if (allRenderers.empty())
    for (engine::Renderer* r : gameObject().GetComponents<engine::Renderer>()) allRenderers.emplace_back(r);
  if (MaterialSelector* selector = MaterialSelector::Self()) {
    auto& list = selector->allSetters;
    // One setter can join more than once, from OnEdited and from OnCreate; a second entry would
    // have it dressed twice on each change.
    if (std::find(list.begin(), list.end(), engine::Ref<MaterialSetter>(this)) == list.end()) list.emplace_back(this);
  }
}

void MaterialSetter::ToHash() {
  allRenderers.clear();
  for (engine::Renderer* r : gameObject().GetComponents<engine::Renderer>()) allRenderers.emplace_back(r);
  engine::Renderer* first = allRenderers.empty() ? nullptr : allRenderers.front().Get();
  if (!first) {
    engine::Log::Error("MaterialSetter: the object has no renderer, so there are no materials to register", this);
    return;
  }
  // The label is ready before the setter is handed over, and only the first renderer supplies the
  // type name and the materials.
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
  // A missing selector, a missing registry and a slot the registry can't find all give a null
  // entry, and the renderers keep what they wear.
  MaterialInstallerData::PropertyField* entry = selector ? selector->Read(index) : nullptr;
  if (!entry) {
    engine::Log::Error(
        fmt::format("Unknow index [{0}]. Maybe you delete this item in MatEditor? Please, reuse ToCash or reassign valid index",
                    index),
        this);
    return;
  }
  for (const auto& r : allRenderers)
    if (engine::Renderer* renderer = r.Get()) entry->AssignedAllMaterialsTo(*renderer);
}

}  // namespace MatEditor
