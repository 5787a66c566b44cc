// RotationFromNavAgent: turns a bot's model towards where its agent is heading, smoothly and at a
// rate tied to the physics step (not the frame), so a bot turns alike at any frame rate's average.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class NavAgent;
class Transform;
}  // namespace engine

class RotationFromNavAgent : public engine::Component {
 public:
  engine::Ref<engine::Transform> rotationObject;  // the model to turn
  engine::Ref<engine::NavAgent> agent;            // taken from this object before the first frame

  void Visit(engine::FieldVisitor& v) override;  // rotationObject
  void OnFirstFrame() override;
  void OnFrame() override;
};
