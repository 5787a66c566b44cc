// LevelText: the caption "Level 3" (the stored level number counted from 1) in the current language,
// redrawn when the language changes. The caption takes its callback back when it is destroyed: the
// language manager outlives every level's caption.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text_label.h"

class LanguageManager;

class LevelText : public engine::Component {
 public:
  engine::Ref<engine::TextLabel> text;

  void Visit(engine::FieldVisitor& v) override;  // text
  void OnFirstFrame() override;
  void OnDestroy() override;
  void UpdateText();

 private:
  engine::Ref<LanguageManager> language_;
};
