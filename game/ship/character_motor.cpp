#include "game/ship/character_motor.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/core/type_registry.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(CharacterMotor);

void CharacterMotor::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("DistanceToTarget", DistanceToTarget);
}

void CharacterMotor::OnCreate() {
  rb = GetComponent<engine::Rigidbody>();
  if (!rb) engine::Log::Error("CharacterMotor: no Rigidbody on the object; the ship cannot move", this);
}

void CharacterMotor::Move(const engine::Vec3& input, float speed, float speedRotation) {
  engine::Rigidbody* body = rb.Get();
  if (!body) return;
  body->SetVelocity(input * speed * engine::Time::FixedDeltaTime());
  if (input == engine::Vec3(0)) return;
  // Keep whatever roll a rocking has given the hull: the heading follows the stick, the tilt about
  // the ship's own forward axis stays, so a hit shows even while the player steers.
  const engine::Quat current = transform().Rotation();
  const engine::Quat heading = engine::LookRotation(input);
  const engine::Vec3 up = current * engine::Vec3(0, 1, 0);
  const engine::Vec3 right = current * engine::Vec3(1, 0, 0);
  const float roll = std::atan2(right.y, up.y);  // radians about the own forward axis
  body->MoveRotation(heading * glm::angleAxis(roll, engine::Vec3(0, 0, 1)));
}
