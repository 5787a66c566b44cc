/*
 * Steps to the following pattern, on a key press or a direct call, by handing the selector an
 * index worked out from the current one.
 */
#include "game/mat_editor/pattern_cycler.h"

#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "game/mat_editor/material_selector.h"

namespace MatEditor {

ENGINE_REGISTER_COMPONENT(MatEditor::PatternCycler).Method("Next", &PatternCycler::Next);

void PatternCycler::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("key", key);
  v.Field("asyncChange", asyncChange);
}

void PatternCycler::OnFrame() {
  if (!key.empty() && engine::Input::KeyDown(key)) Next();
}

void PatternCycler::Next() {
  MaterialSelector* selector = MaterialSelector::Self();
  const MaterialInstallerData* data = selector ? selector->Data() : nullptr;
  if (!data || data->SupportPatternsCount() == 0) return;
  // With three patterns, 0 leads to 1 and 2 leads to (2 + 1) % 3 = 0. The count test above keeps
  // the divisor from being zero.
  MaterialSelector::ChangeGlobalIndex((selector->selectedIndex + 1) % data->SupportPatternsCount(), asyncChange);
}

}  // namespace MatEditor
