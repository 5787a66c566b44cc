// BreathAnimationUI: a gentle pulse. The object's scale follows `curve` over and over (x and y; z is
// 0, the canvas being flat).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class BreathAnimationUI : public engine::Component {
 public:
  engine::AnimationCurve curve;
  float currentTime = 0;  // s into the curve
  float totalTime = 0;    // s: the time of the curve's last key

  void Visit(engine::FieldVisitor& v) override;  // curve, currentTime, totalTime
  void OnFirstFrame() override;
  void OnFrame() override;
};
