/*
 * Turns one finger's position over a background rect into a direction of length at most 1 and
 * moves the handle to match. Pointer down claims the stick and at once acts as a drag, each drag
 * passes through Apply, and the up of the same finger recentres it.
 */
#include "engine/ui/joystick.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

#include <cmath>

namespace engine {

ENGINE_REGISTER_COMPONENT(Joystick);

void Joystick::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("handleRange", handleRange_);
  v.Field("deadZone", deadZone_);
  v.Field("background", background_);
  v.Field("handle", handle_);
  v.Field("direction", direction_);
}

RectTransform* Joystick::Background() const {
  if (RectTransform* b = background_.Get()) return b;
  return HasGameObject() ? dynamic_cast<RectTransform*>(&gameObject().transform()) : nullptr;
}

RectTransform* Joystick::Handle() const {
  if (RectTransform* h = handle_.Get()) return h;
  if (!HasGameObject() || transform().ChildCount() == 0) return nullptr;
  return dynamic_cast<RectTransform*>(transform().GetChild(0));
}

void Joystick::Apply(Vec2 raw) {
  // A NaN would otherwise pass through the length checks into the handle's position.
  if (!std::isfinite(raw.x) || !std::isfinite(raw.y)) raw = Vec2(0);
  float len = glm::length(raw);
  if (len > 1) raw /= len;
  // Uses the length before clamping: (3, 4) has length 5 and gives (0.6, 0.8). Beyond the dead
  // zone the value is not rescaled, so it starts at about deadZone_, not at 0.
  direction_ = len > deadZone_ && len > 0 ? raw : Vec2(0);
  if (RectTransform* h = Handle()) {
    // The handle shows where the finger is (clamped to the rim), dead zone or not.
    Vec2 radius = Background() ? Background()->LocalRect().Size() * 0.5f : Vec2(0);
    h->SetAnchoredPosition(raw * radius * handleRange_);
  }
}

void Joystick::SetDirection(Vec2 d) { Apply(d); }

void Joystick::OnPointerDown(PointerEventData& e) {
  if (pointer_ >= 0 && pointer_ != e.pointerId) return;  // a second finger does not take the stick
  pointer_ = e.pointerId;
  // Move reads this flag from the same event record.
  e.useDragThreshold = false;  // the handle follows from the first pixel
  OnDrag(e);
}

void Joystick::OnDrag(PointerEventData& e) {
  if (e.pointerId != pointer_) return;
  RectTransform* bg = Background();
  if (!bg) return;
  Vec2 local;
  if (!bg->ScreenToLocal(e.position, local)) return;
  // Measured from the background's centre, in radii.
  const Rect& r = bg->LaidOutRect();
  Vec2 radius = r.Size() * 0.5f;
  // A rect without area would make the division below meaningless, so the last direction stays.
  if (radius.x <= 0 || radius.y <= 0) return;
  Apply((local - r.Center()) / radius);
}

void Joystick::OnPointerUp(PointerEventData& e) {
  if (e.pointerId != pointer_) return;
  // Frees the stick: the next finger to press can claim it.
  pointer_ = -1;
  Apply(Vec2(0));
}

void Joystick::OnDeactivate() {
  pointer_ = -1;
  direction_ = Vec2(0);
  if (RectTransform* h = Handle()) h->SetAnchoredPosition(Vec2(0));
}

}  // namespace engine
