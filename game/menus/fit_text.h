// FitText: keeps a label on one line inside its rect in every language. Whenever its text changes
// (a new language, a new number), the font size is brought down from `maxFontSize`, a step at a time,
// until the text fits, but never below `minFontSize`; a shorter text gets its full size back. German
// and Russian words are long: without this they would run into the button next to them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text_label.h"

#include <string>

class FitText : public engine::Component {
 public:
  float maxFontSize = 0;  // 0: the label's size as set in content
  float minFontSize = 14;

  void Visit(engine::FieldVisitor& v) override;  // maxFontSize, minFontSize
  void OnFirstFrame() override;
  void OnAfterFrame() override;
  // Fits the current text now.
  void Fit();

 private:
  engine::Ref<engine::TextLabel> label_;
  std::string fitted_;
  float fittedWidth_ = -1;
};
