/*
 * Gathers drags into target Euler angles and eases the gun's local rotation towards them.
 * OnFirstFrame reads the starting pose, derives the limits and subscribes to the drag input. From
 * then on OnDragPointer changes just currentAngle, and OnFrame turns the gun itself.
 */
#include "samples/aim/viewport_drag_example_gun.h"

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/screen.h"
#include "samples/taps_and_drags/viewport_drag_input.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(ViewportDragExampleGun);

namespace {
// Euler angles as signed degrees (-180, 180]: a gun set at 350° starts at -10°.
float Signed(float degrees) {
  // fmod keeps the sign of its input, so one correction is enough afterwards: 350 becomes -10 and
  // -190 becomes 170.
  degrees = std::fmod(degrees, 360.f);
  if (degrees > 180) degrees -= 360;
  if (degrees <= -180) degrees += 360;
  return degrees;
}
}  // namespace

void ViewportDragExampleGun::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("gun", gun);
  v.Field("rotationSpeed", rotationSpeed);
  v.Field("sensetivity", sensetivity);
  v.Field("positiveMaxAngles", positiveMaxAngles);
  v.Field("negativeMaxAngles", negativeMaxAngles);
  v.Field("screenRatioFreedom", screenRatioFreedom);
  v.Field("currentAngle", currentAngle);
}

void ViewportDragExampleGun::OnFirstFrame() {
  if (gun) {
    const engine::Vec3 e = gun->LocalEulerAngles();
    startLocalEuler = engine::Vec2(Signed(e.x), Signed(e.y));
    // This replaces a loaded currentAngle, so the gun holds its starting pose until the first
    // drag.
    currentAngle = engine::Vec3(Signed(e.x), Signed(e.y), Signed(e.z));
  }
  positiveMaxAnglesCurrent = positiveMaxAngles + startLocalEuler;
  negativeMaxAnglesCurrent = negativeMaxAngles - startLocalEuler;
  if (ViewportDragInput* drag = ViewportDragInput::Instance()) {
    drag->OnDragPointer.Add({this, &ViewportDragExampleGun::OnDragPointer});
    subscribed_ = true;
  }
}

void ViewportDragExampleGun::OnDestroy() {
  // The drag input may be destroyed before this component, so its instance is checked before the
  // handler is removed.
  if (subscribed_ && ViewportDragInput::InstanceIsNotNull())
    ViewportDragInput::Instance()->OnDragPointer.Remove({this, &ViewportDragExampleGun::OnDragPointer});
}

void ViewportDragExampleGun::OnDragPointer(engine::Vec2 delta, engine::Vec2) {
  const float yaw = sensetivity.x * delta.x;
  // Each limit is tested just for movement towards it, so an angle outside the range can still
  // come back. From 0 with limits of -45 and 45, a delta of 0.5 at 70 degrees adds 35; a second
  // one would reach 70 and is dropped.
  if ((yaw < 0 && currentAngle.y + yaw > negativeMaxAnglesCurrent.y) ||
      (yaw > 0 && currentAngle.y + yaw < positiveMaxAnglesCurrent.y))
    currentAngle.y += yaw;
  const engine::Vec2 size = engine::Screen::Size();
  // On a 1080 x 2340 screen the ratio is about 2.17, so the same delta pitches the gun over twice
  // as far as with the option off.
  const float ratio = screenRatioFreedom && size.x > 0 ? size.y / size.x : 1.f;
  const float pitch = sensetivity.y * delta.y * ratio;
  if ((pitch > 0 && currentAngle.x - pitch > negativeMaxAnglesCurrent.x) ||
      (pitch < 0 && currentAngle.x - pitch < positiveMaxAnglesCurrent.x))
    currentAngle.x -= pitch;
}

void ViewportDragExampleGun::OnFrame() {
  if (!gun) return;
  const float t = std::clamp(engine::Time::DeltaTime() * rotationSpeed, 0.f, 1.f);
  gun->SetLocalRotation(glm::slerp(gun->LocalRotation(), engine::EulerToQuat(currentAngle), t));
}
