// PatternCycler: steps the scene's pattern to the next one the registry has (wrapping round), on a
// key or when called; the sandbox and scenarios use it to show every pattern in turn.
#pragma once

#include "engine/core/component.h"

#include <string>

namespace MatEditor {

class PatternCycler : public engine::Component {
 public:
  std::string key = "P";     // keyboard key that steps the pattern; "" for none
  bool asyncChange = false;  // re-dress one setter per frame instead of all at once

  void Visit(engine::FieldVisitor& v) override;  // key, asyncChange
  void OnFrame() override;

  // Selects the pattern after the selected one (0 after the last); nothing without a registry.
  void Next();
};

}  // namespace MatEditor
