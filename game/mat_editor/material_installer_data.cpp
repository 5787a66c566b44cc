/*
 * Keeps a table of materials by object label and pattern position, next to the list of pattern
 * names. Entries are found by label or by slot, and a slot with an empty label counts as free, so
 * removing and inserting leave the other slots' numbers alone. Adding a pattern name also
 * lengthens the used entries, so that each has an array, perhaps an empty one, for every listed
 * pattern.
 */
#include "game/mat_editor/material_installer_data.h"

#include "engine/core/type_registry.h"
#include "game/mat_editor/material_setter.h"

#include <algorithm>
#include <cctype>

namespace MatEditor {

ENGINE_REGISTER_ASSET(MatEditor::MaterialInstallerData);

// ---- IndexName -------------------------------------------------------------------------------------

void MaterialInstallerData::IndexName::Visit(engine::FieldVisitor& v) {
  v.Field("index", index);
  v.Field("name", name);
}

// ---- MaterialsArray --------------------------------------------------------------------------------

void MaterialInstallerData::MaterialsArray::Visit(engine::FieldVisitor& v) { v.Field("_assignedMaterials", _assignedMaterials); }

// Compares by address, so an equal but separate material does not match. A null `from` finds the
// first empty slot. Returning at the first match also matters because `to` has been moved from by
// then.
void MaterialInstallerData::MaterialsArray::Replace(const engine::Material* from, std::shared_ptr<engine::Material> to) {
  for (auto& m : _assignedMaterials) {
    if (m.Get() == from) {
      m = engine::AssetRef<engine::Material>(std::move(to));
      return;
    }
  }
}

void MaterialInstallerData::MaterialsArray::Replace(int index, std::shared_ptr<engine::Material> to) {
  if (index < 0 || index >= Size()) {
    engine::Log::Error(fmt::format("MaterialInstallerData: material slot {} is outside an array of {}", index, Size()));
    return;
  }
  _assignedMaterials[static_cast<size_t>(index)] = engine::AssetRef<engine::Material>(std::move(to));
}

void MaterialInstallerData::MaterialsArray::ChangeArraySize(int newSize) {
  _assignedMaterials.resize(static_cast<size_t>(std::max(0, newSize)));
}

// Gives one element per slot in the same order, so positions still line up with the renderer's
// slots.
MaterialList MaterialInstallerData::MaterialsArray::Materials() const {
  MaterialList out;
  out.reserve(_assignedMaterials.size());
  for (const auto& m : _assignedMaterials) out.push_back(m.Shared());
  return out;
}

// ---- PropertyField ---------------------------------------------------------------------------------

namespace {
std::vector<engine::AssetRef<engine::Material>> Copy(const MaterialList& list) { return {list.begin(), list.end()}; }
}  // namespace

MaterialInstallerData::PropertyField::PropertyField(std::string lable, int initialIndex, const MaterialList& loadMaterials)
    : _objectFullName(std::move(lable)) {
  // A negative index counts as 0. With index 2 the scheme gets three elements: 0 and 1 stay empty
  // and 2 takes the materials.
  initialIndex = std::max(0, initialIndex);
  _materialsScheme.resize(static_cast<size_t>(initialIndex) + 1);
  _materialsScheme[static_cast<size_t>(initialIndex)]._assignedMaterials = Copy(loadMaterials);
}

void MaterialInstallerData::PropertyField::Visit(engine::FieldVisitor& v) {
  v.Field("_objectFullName", _objectFullName);
  v.Field("_materialsScheme", _materialsScheme);
}

// Reading can change the entry: asking a scheme of one element for index 3 grows it to four.
// Growth may move the elements, so a pointer from an earlier call must not be kept across a later
// one.
MaterialInstallerData::MaterialsArray* MaterialInstallerData::PropertyField::ReadArray(int customIndex) {
  if (customIndex < 0) return nullptr;
  if (customIndex >= SupportSchemes()) _materialsScheme.resize(static_cast<size_t>(customIndex) + 1);
  return &_materialsScheme[static_cast<size_t>(customIndex)];
}

// Only ever grows; a scheme longer than `max` keeps its extra arrays.
void MaterialInstallerData::PropertyField::UpdateWithMax(int max) {
  if (SupportSchemes() < max) _materialsScheme.resize(static_cast<size_t>(max));
}

// A negative index yields no slot, and the call then does nothing.
void MaterialInstallerData::PropertyField::WriteArray(const MaterialList& array, int index) {
  if (MaterialsArray* slot = ReadArray(index)) slot->_assignedMaterials = Copy(array);
}

// ---- MaterialInstallerData -------------------------------------------------------------------------

void MaterialInstallerData::Visit(engine::FieldVisitor& v) {
  v.Field("listName", listName);
  v.Field("allProps", allProps);
}

// An empty label never matches, because free slots are passed over. The pointer leads into
// allProps, so it stops being valid once an insertion makes that vector reallocate.
MaterialInstallerData::PropertyField* MaterialInstallerData::Read(std::string_view lable) {
  for (auto& p : allProps)
    if (!PropertyField::IsNullOrEmpty(&p) && p._objectFullName == lable) return &p;
  return nullptr;
}

MaterialInstallerData::PropertyField* MaterialInstallerData::Read(int index) {
  if (index < 0 || index >= static_cast<int>(allProps.size())) return nullptr;
  PropertyField& p = allProps[static_cast<size_t>(index)];
  return PropertyField::IsNullOrEmpty(&p) ? nullptr : &p;
}

// Looks for the entry's own address, so a copy with the same label gives -1.
int MaterialInstallerData::ReadPropertyIndex(const PropertyField* field) const {
  if (PropertyField::IsNullOrEmpty(field)) return -1;
  for (size_t i = 0; i < allProps.size(); ++i)
    if (&allProps[i] == field) return static_cast<int>(i);
  return -1;
}

// The slot is blanked instead of erased: erasing would shift the later entries, and slot numbers
// returned earlier by Write would then point to the wrong ones.
bool MaterialInstallerData::RemoveProperty(int index) {
  if (!Read(index)) return false;
  allProps[static_cast<size_t>(index)] = PropertyField{};
  return true;
}

// The first free slot is reused before the list grows. With slots 0 to 2 and slot 1 freed, the
// next entry lands in 1 and the one after it in 3.
int MaterialInstallerData::InsertNewPropField(PropertyField field) {
  for (size_t i = 0; i < allProps.size(); ++i) {
    if (PropertyField::IsNullOrEmpty(&allProps[i])) {
      allProps[i] = std::move(field);
      return static_cast<int>(i);
    }
  }
  allProps.push_back(std::move(field));
  return static_cast<int>(allProps.size()) - 1;
}

int MaterialInstallerData::Write(const MaterialSetter& setter, const MaterialList& mats) {
  // A negative selected index is recorded under pattern 0.
  const int k = std::max(0, SelectedPatternIndex());
  if (PropertyField* existing = Read(setter.Lable())) {
    // Only array k is overwritten; the materials recorded for other patterns remain.
    existing->WriteArray(mats, k);
    return ReadPropertyIndex(existing);
  }
  return InsertNewPropField(PropertyField(setter.Lable(), k, mats));
}

// Goes by position in listName, not by the stored index that WriteIndex and ClearIndex search for.
// An empty name counts as blank too, as all_of is true for an empty range.
std::string MaterialInstallerData::ReadIndex(int index) const {
  if (!SupportPatternIndex(index)) return "Unknow pattern";
  const std::string& name = listName[static_cast<size_t>(index)].name;
  bool blank = std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); });
  return blank ? "[null]" : name;
}

// Brings used entries up to the number of patterns. With three names, an entry holding one array
// gets two empty ones; free slots are left alone.
void MaterialInstallerData::CheckProps() {
  for (auto& p : allProps)
    if (!PropertyField::IsNullOrEmpty(&p)) p.UpdateWithMax(SupportPatternsCount());
}

// A rename leaves the number of patterns unchanged, so only the path that adds one has to lengthen
// the entries.
void MaterialInstallerData::WriteIndex(int index, const std::string& name) {
  for (auto& n : listName) {
    if (n.index == index) {
      n.name = name;
      return;
    }
  }
  listName.push_back({index, name});
  CheckProps();
}

void MaterialInstallerData::WriteIndex(const std::string& name) {
  for (const auto& n : listName)
    if (n.name == name) return;
  // The count is taken before the push, so the new pattern's index equals its position: after
  // "Default" alone, the next name gets 1.
  listName.push_back({SupportPatternsCount(), name});
  CheckProps();
}

// The other names keep their stored indexes, and the arrays in allProps are not touched.
bool MaterialInstallerData::ClearIndex(int index) {
  auto it = std::find_if(listName.begin(), listName.end(), [index](const IndexName& n) { return n.index == index; });
  if (it == listName.end()) return false;
  listName.erase(it);
  return true;
}

}  // namespace MatEditor
