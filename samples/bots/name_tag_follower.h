// NameTagFollower: keeps a UI element (a name tag) over a world object, as the main camera sees it,
// and hides it while the object is behind the camera. The element's rect should be anchored to the
// canvas's lower-left corner.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Canvas;
class Transform;
}  // namespace engine

class NameTagFollower : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Canvas> canvas;  // whose scale turns pixels into canvas units
  engine::Vec3 offset{0, 2.2f, 0};     // world units above the target

  void Visit(engine::FieldVisitor& v) override;  // target, canvas, offset
  void OnAfterFrame() override;
};
