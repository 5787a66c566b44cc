// FlareAnimation: a shine that sweeps across a button from startPosX to endPosX, rests for
// animationDelayTime and sweeps again, for as long as its object lives.
#pragma once

#include "engine/core/component.h"
#include "engine/tween/tween.h"

class FlareAnimation : public engine::Component {
 public:
  float startPosX = -200, endPosX = 200;  // anchored x
  float animationTime = 0.6f;             // s of one sweep
  float animationDelayTime = 1.5f;        // s between sweeps
  engine::Tween tween;

  void Visit(engine::FieldVisitor& v) override;  // startPosX, endPosX, animationTime, animationDelayTime
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void Rest();
};
