// MaterialInstallerData: the registry of material patterns. It names the patterns ("Default" first)
// and keeps, for every registered MaterialSetter, one entry with that setter's materials under each
// pattern. At run time the game only reads it (entries by slot, pattern names and count); recording
// and the editing operations serve the content tools.
// Content: {"type": "MatEditor::MaterialInstallerData",
//           "listName": [{"index": 0, "name": "Default"}, {"index": 1, "name": "Sunset"}],
//           "allProps": [{"_objectFullName": "Sandbox/Ground::MeshRenderer",
//                         "_materialsScheme": [{"_assignedMaterials": ["Materials/Sand.json"]}, ...]}]}
#pragma once

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/serialize/asset.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MatEditor {

class MaterialSetter;
int SelectedPatternIndex();  // MaterialSelector::SelectedIndex(), without including the selector here

using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

class MaterialInstallerData : public engine::Asset {
 public:
  struct IndexName {
    int index = 0;     // the index given when the pattern was written (its position, unless written by number)
    std::string name;  // the display name
    void Visit(engine::FieldVisitor& v);
  };

  class MaterialsArray {
   public:
    std::vector<engine::AssetRef<engine::Material>> _assignedMaterials;  // in the renderer's slot order

    void Visit(engine::FieldVisitor& v);
    int Size() const { return static_cast<int>(_assignedMaterials.size()); }
    // The first element that is `from` itself becomes `to`; nothing without a match.
    void Replace(const engine::Material* from, std::shared_ptr<engine::Material> to);
    // Element `index` becomes `to`; an index outside the array is logged and ignored.
    void Replace(int index, std::shared_ptr<engine::Material> to);
    // A new array of `newSize` (negative: 0) keeping the first materials; new slots are empty.
    void ChangeArraySize(int newSize);
    MaterialList Materials() const;
    auto begin() const { return _assignedMaterials.begin(); }
    auto end() const { return _assignedMaterials.end(); }
  };

  class PropertyField {
   public:
    std::string _objectFullName;                   // the owning setter's label
    std::vector<MaterialsArray> _materialsScheme;  // element k: the materials of pattern k

    PropertyField() = default;
    // initialIndex + 1 elements, `loadMaterials` copied into element initialIndex.
    PropertyField(std::string lable, int initialIndex, const MaterialList& loadMaterials);
    void Visit(engine::FieldVisitor& v);

    const std::string& Lable() const { return _objectFullName; }
    int SupportSchemes() const { return static_cast<int>(_materialsScheme.size()); }
    static bool IsNullOrEmpty(const PropertyField* field) { return !field || field->_objectFullName.empty(); }

    // Element `customIndex`, growing the scheme to reach it (a negative index gives none).
    MaterialsArray* ReadArray(int customIndex);
    // Grows the scheme to exactly `max` elements when it is shorter.
    void UpdateWithMax(int max);
    // Element `index` becomes a copy of `array`, growing the scheme to reach it.
    void WriteArray(const MaterialList& array, int index);
    // Gives `renderer` (anything with SetSharedMaterials) the materials of the selected pattern;
    // without them it logs an error and the renderer keeps what it has. True when applied.
    template <class T>
    bool AssignedAllMaterialsTo(T& renderer) const;

    auto begin() const { return _materialsScheme.begin(); }
    auto end() const { return _materialsScheme.end(); }
  };

  std::vector<IndexName> listName{{0, "Default"}};
  std::vector<PropertyField> allProps;  // a slot whose label is empty is free

  void Visit(engine::FieldVisitor& v) override;

  // Enumerating the asset walks every slot, empty ones included.
  auto begin() const { return allProps.begin(); }
  auto end() const { return allProps.end(); }

  PropertyField* Read(std::string_view lable);              // first non-empty entry with that label
  PropertyField* Read(int index);                           // the entry in that slot; none when empty or outside
  int ReadPropertyIndex(const PropertyField* field) const;  // slot of that very entry, else -1
  bool RemoveProperty(int index);                           // empties a used slot
  // Records `mats` as the setter's materials under the selected pattern; gives the entry's slot.
  int Write(const MaterialSetter& setter, const MaterialList& mats);

  std::string ReadIndex(int index) const;  // the name of the pattern at that position
  int SupportPatternsCount() const { return static_cast<int>(listName.size()); }
  bool SupportPatternIndex(int index) const { return index >= 0 && index < SupportPatternsCount(); }
  void WriteIndex(int index, const std::string& name);  // renames the pattern with that stored index, else adds it
  void WriteIndex(const std::string& name);             // adds a pattern of that name unless there is one
  bool ClearIndex(int index);                           // removes the first pattern with that stored index
  const std::vector<IndexName>& EnumerateIndexes() const { return listName; }

 private:
  int InsertNewPropField(PropertyField field);
  void CheckProps();
};

template <class T>
bool MaterialInstallerData::PropertyField::AssignedAllMaterialsTo(T& renderer) const {
  const int k = SelectedPatternIndex();
  if (k < 0 || k >= SupportSchemes()) {
    engine::Log::Error(
        fmt::format("MaterialInstallerData: the entry \"{}\" has no materials for pattern {} (it holds {} pattern{}); "
                    "the renderer keeps its materials",
                    _objectFullName, k, SupportSchemes(), SupportSchemes() == 1 ? "" : "s"),
        &renderer);
    return false;
  }
  const MaterialsArray& array = _materialsScheme[static_cast<size_t>(k)];
  // A pattern added after the entry was recorded has an empty array: the object keeps its look
  // rather than lose every material.
  if (array.Size() == 0) {
    engine::Log::Error(
        fmt::format(
            "MaterialInstallerData: the entry \"{}\" records no materials for pattern {}; the renderer keeps its materials",
            _objectFullName, k),
        &renderer);
    return false;
  }
  renderer.SetSharedMaterials(array.Materials());
  return true;
}

}  // namespace MatEditor
