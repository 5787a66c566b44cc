/*
 * Turns rotationObject part of the way, frame by frame, towards the straight line from this object
 * to its agent's destination, ignoring any difference in height.
 */
#include "samples/bots/rotation_from_nav_agent.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/nav/nav_agent.h"

ENGINE_REGISTER_COMPONENT(RotationFromNavAgent);

void RotationFromNavAgent::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("rotationObject", rotationObject);
}

void RotationFromNavAgent::OnFirstFrame() { agent = GetComponent<engine::NavAgent>(); }

void RotationFromNavAgent::OnFrame() {
  if (!agent || !rotationObject) return;
  engine::Vec3 d = agent->Destination() - transform().Position();
  d.y = 0;  // a bot stays upright whatever the ground's height at its goal
  // Normalizing a vector of almost no length gives no usable direction, so within a tenth of a
  // unit the model keeps the rotation it has.
  if (glm::length(d) < 0.1f) return;
  const engine::Quat look = engine::LookRotation(glm::normalize(d));
  rotationObject->SetRotation(glm::slerp(rotationObject->Rotation(), look, engine::Time::FixedDeltaTime() * 15));
}
