// Joystick: the fixed on-screen stick. Pressing inside its area and dragging moves the handle within
// the background's radius; Direction() is the handle's offset over that radius: length at most 1,
// zero inside the dead zone, back to zero on release. SetDirection sets it from code (the scenario
// runner's "stick" step) and holds until the next press, release or SetDirection.
// The object carries a raycast-target graphic (the touch area), usually the background image itself;
// `background` defaults to the own rect and `handle` to the first child.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Joystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
 public:
  void Visit(FieldVisitor& v) override;  // handleRange, deadZone, background, handle, direction
  void OnDeactivate() override;

  Vec2 Direction() const { return direction_; }
  float Horizontal() const { return direction_.x; }
  float Vertical() const { return direction_.y; }
  // Sets the direction (cut to length 1; dead zone applies) and places the handle to match.
  void SetDirection(Vec2 direction);
  bool Held() const { return pointer_ >= 0; }  // a pointer is on the stick

  float HandleRange() const { return handleRange_; }
  void SetHandleRange(float r) { handleRange_ = r; }
  float DeadZone() const { return deadZone_; }
  void SetDeadZone(float d) { deadZone_ = d; }
  RectTransform* Background() const;
  RectTransform* Handle() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

 private:
  void Apply(Vec2 raw);

  float handleRange_ = 1;  // how far the handle travels, in background radii
  float deadZone_ = 0;     // directions shorter than this read as zero
  Ref<RectTransform> background_;
  Ref<RectTransform> handle_;
  Vec2 direction_{0};
  int pointer_ = -1;  // the pointer driving it, -1 when free
};

}  // namespace engine
