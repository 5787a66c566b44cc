// TimeDebugController: the settings of a time-speed control for developers (a label, the top speed and
// the step of the two push buttons). It holds them for the scene and does nothing with them yet.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/rx/disposable.h"
#include "engine/ui/text_label.h"

class TimeDebugController : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;  // text, maxTime, speed, leftPushed, rightPushed

  engine::Ref<engine::TextLabel> text;
  float maxTime = 10;   // top time scale
  float speed = 0.01f;  // time-scale change per step while a button is held
  bool leftPushed = false;
  bool rightPushed = false;
  engine::Disposable leftTimer;
  engine::Disposable rightTimer;
};
