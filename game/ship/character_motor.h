// CharacterMotor: drives the ship's rigid body. Move sets the velocity for the coming physics step and
// turns the body to look along the input at once; a zero input stops the body dead and keeps its
// heading.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Rigidbody;
}

class CharacterMotor : public engine::Component {
 public:
  float DistanceToTarget = 0;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

  engine::Rigidbody* Rigidbody() const { return rb.Get(); }

  // velocity = input × speed × the physics step; `speedRotation` is kept for the callers' sake and
  // limits nothing: the turn is complete in the step.
  void Move(const engine::Vec3& input, float speed, float speedRotation);

 private:
  engine::Ref<engine::Rigidbody> rb;
};
