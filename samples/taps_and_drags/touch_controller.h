// TouchController: drags a TouchObject with the pointer. A press on this object's collider (a touch
// pad over the play area) casts a ray against _layerTouchObject and takes the TouchObject it meets;
// while the pointer stays held the object follows the pointer's point on _layerTouchZone; the
// release lets it go. Inert until SetAllowed(true).
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}
class TouchObject;

class TouchController : public engine::Component {
 public:
  engine::LayerMask _layerTouchZone;
  engine::LayerMask _layerTouchObject;
  bool _allowed = false;
  bool _lookPointVector = false;              // log every drag point
  engine::Ref<engine::Camera> _outRayCamera;  // the main camera when unset
  engine::Ref<TouchObject> _currentObject;
  engine::Action<> ReleaseEvent, TapEvent, DragEvent;

  static TouchController* Instance();

  void Visit(engine::FieldVisitor& v) override;  // _layerTouchZone, _layerTouchObject, _allowed, _lookPointVector, _outRayCamera
  void OnCreate() override;
  void OnFrame() override;
  void SetAllowed(bool value) { _allowed = value; }
  engine::Vec3 GetTouchPosition() const;

 private:
  void MouseButtonDown();
  bool PointerOnOwnCollider() const;
  bool pressed_ = false;  // the press began on this object's collider
};
