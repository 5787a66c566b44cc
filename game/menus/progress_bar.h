// ProgressBar: the bar between this level's number and the next one's (stored numbers, from 0).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"

class ProgressBar : public engine::Component {
 public:
  engine::Ref<engine::UiImage> fillImage;
  engine::Ref<engine::TextLabel> currentLevelText, nextLevelText;

  void Visit(engine::FieldVisitor& v) override;  // fillImage, currentLevelText, nextLevelText
  void OnFirstFrame() override;
  void SetFill(float value);  // 0-1
};
