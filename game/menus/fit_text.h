// FitText: keeps a label on one line inside its rect in every language. Whenever its text changes
// (a new language, a new number), the font size is brought down from `maxFontSize`, a step at a time,
// until the text fits, but never below `minFontSize`; a shorter text gets its full size back. German
// and Russian words are long: without this they would run into the button next to them. Labels that
// name the same `group` (the shop's rows, a menu's buttons) all take the smallest size any of them
// needs, so that no row reads smaller than its neighbours.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text_label.h"

#include <string>

class FitText : public engine::Component {
 public:
  float maxFontSize = 0;  // 0: the label's size as set in content
  float minFontSize = 14;
  std::string group;  // labels of one group share one size; empty: on its own

  void Visit(engine::FieldVisitor& v) override;  // maxFontSize, minFontSize, group
  void OnFirstFrame() override;
  void OnAfterFrame() override;
  // Fits the current text now.
  void Fit();

 private:
  engine::Ref<engine::TextLabel> label_;
  void ShareGroupSize();
  std::string fitted_;
  float fittedWidth_ = -1;
  float ownSize_ = 0;  // what this label alone needs; 0 before its first fit
};
