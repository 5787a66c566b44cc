// SharkSwim: the shark's swimming look. The tail sways about its pivot and the dorsal fin rocks as
// it cuts the water, both faster while the shark darts at the ship.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}
class Shark;

class SharkSwim : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFrame() override;

  engine::Ref<Shark> shark;
  engine::Ref<engine::Transform> tail;  // turned about its y
  engine::Ref<engine::Transform> fin;   // rolled about its z and bobbed
  float swayAngle = 18;                 // degrees either side
  float swayFrequency = 1.2f;           // sways per second on patrol
  float dashFrequency = 3.5f;           // while darting
  float finRoll = 4;                    // degrees either side
  float finBob = 0.04f;                 // units up and down

 private:
  float phase_ = 0;
  engine::Vec3 finHome_{0};
};
