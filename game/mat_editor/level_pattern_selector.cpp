/*
 * Settles on one pattern index before the first frame and passes it to MaterialSelector. A
 * process-wide flag comes first, then the component's forced index, then a random draw from the
 * supported list.
 */
#include "game/mat_editor/level_pattern_selector.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/core/extensions.h"
#include "game/mat_editor/material_selector.h"

#include <fmt/format.h>

namespace MatEditor {

ENGINE_REGISTER_COMPONENT(MatEditor::MatEditorExtenshion_LevelPatternSelector)
    .Method("UseDefaultPattern", &MatEditor::MatEditorExtenshion_LevelPatternSelector::UseDefaultPattern);

namespace {
bool& DefaultForced() {
  // Being static, the flag outlives the component that set it, so selectors created by later scene
  // loads see it too. Nothing here clears it.
  static bool forced = false;
  return forced;
}
}  // namespace

void MatEditorExtenshion_LevelPatternSelector::UseDefaultPattern() {
  DefaultForced() = true;
  forcePatternIndex = 0;
}

void MatEditorExtenshion_LevelPatternSelector::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("supportedPatternsIndexes", supportedPatternsIndexes);
  v.Field("forcePatternIndex", forcePatternIndex);
}

void MatEditorExtenshion_LevelPatternSelector::OnFirstFrame() {
  int index = DefaultForced() ? 0 : forcePatternIndex;
  if (index < 0) {
    if (supportedPatternsIndexes.empty()) {
      engine::Log::Error("Invalid pattern index: supportedPatternsIndexes is empty and no pattern is forced; the pattern stays",
                         this);
      return;
    }
    index = Extensions::GetRandomValue(supportedPatternsIndexes);
  }
  // Forced and drawn indexes both pass this test, since either may come from content that names a
  // pattern the registry lacks.
  if (!MaterialSelector::SupportPatternIndex(index)) {
    engine::Log::Error(fmt::format("Invalid pattern index {}", index), this);
    return;
  }
  MaterialSelector::ChangeGlobalIndex(index, false);
}

}  // namespace MatEditor
