// TrajectoryLauncher: the aim sample's launcher: T (or a call) sends the object along the
// trajectory from its first marker; V shows or hides the markers.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}
class Trajectory;

class TrajectoryLauncher : public engine::Component {
 public:
  engine::Ref<Trajectory> trajectory;
  engine::Ref<engine::GameObject> thrown;

  void Visit(engine::FieldVisitor& v) override;  // trajectory, thrown
  void OnFrame() override;
  void Launch();
};
