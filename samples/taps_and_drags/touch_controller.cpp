/*
 * Drags a TouchObject by a pad. A press that PointerOnOwnCollider finds on the pad sets pressed_,
 * and MouseButtonDown looks for an object to put in _currentObject. On later frames OnFrame feeds
 * that object the point from GetTouchPosition and has it step there, until the release clears
 * both.
 */
#include "samples/taps_and_drags/touch_controller.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "samples/taps_and_drags/touch_object.h"

#include <fmt/format.h>

ENGINE_REGISTER_COMPONENT(TouchController);

namespace {
engine::Ref<TouchController> gInstance;
}

TouchController* TouchController::Instance() { return gInstance.Get(); }

void TouchController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_layerTouchZone", _layerTouchZone);
  v.Field("_layerTouchObject", _layerTouchObject);
  v.Field("_allowed", _allowed);
  v.Field("_lookPointVector", _lookPointVector);
  v.Field("_outRayCamera", _outRayCamera);
}

void TouchController::OnCreate() {
  gInstance = this;
  // A camera that is already set is kept; only an empty reference falls back to the main one.
  if (!_outRayCamera) _outRayCamera = engine::Camera::Main();
}

bool TouchController::PointerOnOwnCollider() const {
  if (!_outRayCamera) return false;
  // Every hit along the ray: the pad may lie under or over the objects it drags.
  const engine::Ray ray = _outRayCamera->ScreenPointToRay(engine::Input::PointerPosition());
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(ray.origin, ray.direction, 2000))
    if (hit.collider && &hit.collider->gameObject() == &gameObject()) return true;
  return false;
}

void TouchController::OnFrame() {
  if (engine::Input::PointerDown()) {
    // Recorded even while _allowed is false. A press off the pad sets it false, so the hold and
    // release that follow are ignored.
    pressed_ = PointerOnOwnCollider();
    if (pressed_ && _allowed) {
      MouseButtonDown();
      // Fires for a press anywhere on the pad, whether or not it met an object. It comes after the
      // pick, so handlers can already read _currentObject.
      TapEvent.Invoke();
    }
    return;
  }
  if (!pressed_) return;
  if (engine::Input::PointerUp()) {
    pressed_ = false;
    if (_allowed && _currentObject) {
      // Cleared first, so ReleaseEvent's handlers see no held object.
      _currentObject = nullptr;
      ReleaseEvent.Invoke();
    }
    return;
  }
  if (engine::Input::PointerHeld() && _allowed && _currentObject) {
    // MouseDrag reads PointVector, so the point must be stored first. DragEvent follows the step,
    // and its handlers see the object already moved.
    _currentObject->PointVector = GetTouchPosition();
    _currentObject->MouseDrag();
    DragEvent.Invoke();
  }
}

void TouchController::MouseButtonDown() {
  if (!_outRayCamera) return;
  engine::RaycastHit hit;
  // The TouchObject must sit on the same game object as the collider that was hit; parents and
  // children are not searched.
  if (engine::Physics::Raycast(_outRayCamera->ScreenPointToRay(engine::Input::PointerPosition()), hit, 1000, _layerTouchObject) &&
      hit.collider)
    if (auto* object = hit.collider->gameObject().GetComponent<TouchObject>()) _currentObject = object;
}

engine::Vec3 TouchController::GetTouchPosition() const {
  engine::RaycastHit hit;
  if (_outRayCamera &&
      engine::Physics::Raycast(_outRayCamera->ScreenPointToRay(engine::Input::PointerPosition()), hit, 2000, _layerTouchZone)) {
    if (_lookPointVector)
      engine::Log::Info(fmt::format("Vector point:({:.2f}, {:.2f}, {:.2f})", hit.point.x, hit.point.y, hit.point.z), this);
    return hit.point;
  }
  // Off the zone the held object's own local position stands in for the point, so in XYZ order the
  // target is where it already is and it stays still. With nothing held the result is the origin.
  return _currentObject ? _currentObject->transform().LocalPosition() : engine::Vec3(0);
}
