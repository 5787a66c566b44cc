// MaterialSelector: the scene's one pattern switch. It holds the selected pattern (a position in the
// registry's pattern list) and every hashed setter, and re-dresses them when the pattern changes,
// at once or one setter per frame.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/rx/routine.h"
#include "game/mat_editor/material_installer_data.h"
#include "game/mat_editor/material_setter.h"

#include <string>
#include <vector>

namespace MatEditor {

class MaterialSelector : public engine::Component {
 public:
  int selectedIndex = 0;                                // the selected pattern; not stored between loads
  bool enabled = true;                                  // content key "selectorEnabled" ("enabled" is the component's own switch)
  engine::AssetRef<MaterialInstallerData> data;         // the registry
  std::vector<engine::Ref<MaterialSetter>> allSetters;  // every hashed setter of the scene
  engine::Event<MaterialSelector, int> OnSelectedIndexChangeHandler;  // the new index, after the setters (or their start)
  engine::RoutineHandle asyncChangeRoutine;                           // the gradual re-dressing, while it runs

  void Visit(engine::FieldVisitor& v) override;  // selectedIndex, selectorEnabled, data, allSetters
  void OnCreate() override;                      // the first selector becomes Self; a second one removes itself

  // The scene's selector: the registered one, else the first found in the scene (null when none).
  static MaterialSelector* Self();
  static int SelectedIndex();                  // Self's selectedIndex; 0 without a selector
  static std::string SelectedPattern();        // the selected pattern's name; "" without a registry
  static bool IsEnabled();                     // Self's `enabled`
  static bool SupportPatternIndex(int index);  // the registry has a pattern at that position

  MaterialInstallerData* Data() const { return data.Get(); }
  MaterialInstallerData::PropertyField* Read(int index) const { return data ? data->Read(index) : nullptr; }

  // Selects pattern `newValue` and re-dresses every live setter, at once or one per frame, then
  // raises the change event. An unsupported index logs "Unsupported pattern index", changes nothing
  // and gives false.
  static bool ChangeGlobalIndex(int newValue, bool asyncChange);

  // Hashes every live setter again; destroyed ones drop out of the list.
  void Rehash();
  // Dresses every setter in the selected pattern.
  void LoadMaterialsPattern();

  // Adds `setter` to Self's list when missing and records `mat` for it; `index` gets the slot.
  static void AssignNewHash(MaterialSetter& setter, int& index, const MaterialList& mat);

 private:
  void internal_AssignNewHash(MaterialSetter& setter, int& index, const MaterialList& mat);
  engine::Routine ChangeGradually();

  static inline engine::Ref<MaterialSelector> _self;
};

}  // namespace MatEditor
