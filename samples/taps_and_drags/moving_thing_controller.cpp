/*
 * Carries one object at a time with the pointer. OnFrame handles release, hold and press in that
 * order, with currentThing as the state between frames, and announces each change through
 * OnTakeThing and OnDropThing.
 */
#include "samples/taps_and_drags/moving_thing_controller.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

ENGINE_REGISTER_COMPONENT(MovingThingController);

void MovingThingController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("thingsLayer", thingsLayer);
  v.Field("movingPlaneLayer", movingPlaneLayer);
}

void MovingThingController::OnFirstFrame() { camera = GetComponent<engine::Camera>(); }

void MovingThingController::OnFrame() {
  // Cleared before the event goes out, so a handler that reads currentThing finds nothing carried;
  // the local pointer still names the object.
  if (engine::Input::PointerUp() && currentThing) {
    engine::GameObject* thing = currentThing.Get();
    currentThing = nullptr;
    OnDropThing.Invoke(thing);
  }
  if (engine::Input::PointerHeld() && currentThing) currentThing->transform().SetPosition(GetTouchPosition());
  // Tested last, so an object taken now first moves on the next frame. Without a camera a press
  // takes nothing.
  if (engine::Input::PointerDown() && camera) {
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(camera->ScreenPointToRay(engine::Input::PointerPosition()), hit, 1000, thingsLayer) &&
        hit.collider) {
      currentThing = &hit.collider->gameObject();
      OnTakeThing.Invoke(currentThing.Get());
    }
  }
}

engine::Vec3 MovingThingController::GetTouchPosition() const {
  engine::RaycastHit hit;
  if (camera && engine::Physics::Raycast(camera->ScreenPointToRay(engine::Input::PointerPosition()), hit, 1000, movingPlaneLayer))
    return hit.point;
  return engine::Vec3(0);
}
