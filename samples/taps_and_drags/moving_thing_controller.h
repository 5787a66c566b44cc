// MovingThingController: the player picks an object up with the pointer and carries it over a
// plane. A press on an object of thingsLayer takes it; while held it follows the pointer's point on
// movingPlaneLayer; the release drops it. Off the plane the point is the world's origin, and a
// carried object goes there (the way the carrying has always worked).
#pragma once

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/core/singleton.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

class MovingThingController : public Singleton<MovingThingController> {
 public:
  engine::Action<engine::GameObject*> OnTakeThing;
  engine::Action<engine::GameObject*> OnDropThing;
  engine::LayerMask thingsLayer;
  engine::LayerMask movingPlaneLayer;
  engine::Ref<engine::Camera> camera;  // the one on this object, taken before the first frame
  engine::Ref<engine::GameObject> currentThing;

  void Visit(engine::FieldVisitor& v) override;  // thingsLayer, movingPlaneLayer
  void OnFirstFrame() override;
  void OnFrame() override;
  engine::Vec3 GetTouchPosition() const;
};
