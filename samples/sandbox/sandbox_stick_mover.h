// SandboxStickMover: moves its object over the xz plane along the scripted stick direction (x right,
// y forward), `speed` units a second at full tilt.
#pragma once

#include "engine/core/component.h"

class SandboxStickMover : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnFrame() override;

 private:
  float speed = 3.f;  // units per second
};
