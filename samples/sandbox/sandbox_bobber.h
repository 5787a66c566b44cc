// SandboxBobber: moves `target` (a child of its own object, set in the template) up and down on a sine
// wave, so that a dump of a spawned copy shows both the remapped reference and frame-exact motion.
#pragma once

#include "engine/core/component.h"
#include "engine/core/transform.h"

class SandboxBobber : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnFrame() override;

 private:
  engine::Ref<engine::Transform> target;
  float amplitude = 0.5f;  // units
  float period = 2.f;      // s for one full bob
  float phase = 0;         // s into the wave
};
