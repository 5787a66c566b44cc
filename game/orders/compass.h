// Compass: an arrow that turns about the vertical axis to point at the port to sail to (the
// nearest port before the first order, then each order's arrival port). A target given as complete
// stays for the rest of the level.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/field_visitor.h"

namespace engine {
class Transform;
}
class LevelManager;

class Compass : public engine::Component {
 public:
  engine::Ref<engine::Transform> _arrow;
  engine::Ref<engine::Transform> _port;  // the target; nothing turns without one
  bool levelIsComplete = false;

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroy() override;

  void SetTarget(engine::Transform* newTarget, bool complete);
  engine::Transform* Target() const { return _port.Get(); }

 private:
  void ClearLevelComplete() { levelIsComplete = false; }
  engine::Ref<LevelManager> subscribedTo_;
};
