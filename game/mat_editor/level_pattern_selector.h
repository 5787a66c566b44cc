// MatEditorExtenshion_LevelPatternSelector: picks the pattern of a level before its first frame, a
// forced one or one drawn from the allowed list, and re-dresses the scene with it at once.
#pragma once

#include "engine/core/component.h"

#include <vector>

namespace MatEditor {

class MatEditorExtenshion_LevelPatternSelector : public engine::Component {
 public:
  std::vector<int> supportedPatternsIndexes;  // the patterns a level may get, drawn uniformly
  int forcePatternIndex = -1;                 // 0 or more: always this pattern

  void Visit(engine::FieldVisitor& v) override;  // supportedPatternsIndexes, forcePatternIndex
  void OnFirstFrame() override;
  // Forces pattern 0, the Default look, for the level about to start and every later level of this
  // process (a scenario's first step: the README's pictures, which span a level end's reload).
  void UseDefaultPattern();
};

}  // namespace MatEditor
