/*
 * Keeps one PointerEventData per pressed finger in pointers_ and drives it through Press, Move and
 * Release as OnFrame walks the frame's touches. Press picks the objects that take the press and
 * the drag, Move starts and feeds the drag, and Release sends up, click and end-drag in that
 * order. Hit finds the object under a point and lays the UI out again when layoutStale_ says a
 * handler may have changed it. A static list of activated systems lets Current find the one that
 * belongs to the active scene.
 */
#include "engine/ui/event_system.h"

#include "engine/core/field_visitor.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <set>

namespace engine {

ENGINE_REGISTER_COMPONENT(EventSystem);

namespace {
constexpr double kDoubleClickSeconds = 0.3;

std::vector<Ref<EventSystem>>& ActiveSystems() {
  static std::vector<Ref<EventSystem>> list;
  return list;
}
}  // namespace

void EventSystem::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("dragThreshold", dragThreshold_);
}

void EventSystem::OnActivate() {
  auto& list = ActiveSystems();
  // Dropping an earlier entry first keeps the list free of duplicates and puts a reactivated
  // system at the back, where Current looks first.
  std::erase_if(list, [&](const Ref<EventSystem>& r) { return !r.IsAlive() || r == this; });
  list.push_back(Ref<EventSystem>(this));
}

void EventSystem::OnDeactivate() {
  // Pressed objects get their up and end-drag now, since OnFrame will not be there to finish them.
  CancelAll();
  std::erase_if(ActiveSystems(), [&](const Ref<EventSystem>& r) { return !r.IsAlive() || r == this; });
}

EventSystem* EventSystem::Current() {
  auto& list = ActiveSystems();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (EventSystem* e = it->Get(); e && e->IsActiveAndEnabled() && e->gameObject().GetScene() == &Scene::Active()) return e;
  return nullptr;
}

GameObject* EventSystem::RaycastObject(Vec2 p) {
  UiSystem* ui = UiSystem::Active();
  Graphic* g = ui ? ui->Raycast(p) : nullptr;
  return g ? &g->gameObject() : nullptr;
}

bool EventSystem::IsPointerOverUI(Vec2 p) { return RaycastObject(p) != nullptr; }

bool EventSystem::IsPointerOverUI(int pointerId) const {
  // A press that began on the UI keeps the pointer even after it slides off, until the pressed
  // object dies or a drag on another object clears rawPointerPress.
  if (auto it = pointers_.find(pointerId); it != pointers_.end() && it->second.rawPointerPress.IsAlive()) return true;
  for (const Touch& t : Input::Touches())
    if (t.fingerId == pointerId) return IsPointerOverUI(t.position);
  // Pointer 0 may be a mouse hovering without a touch, so its position is asked for directly.
  return pointerId == 0 && IsPointerOverUI(Input::PointerPosition());
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

Ref<GameObject> EventSystem::Hit(Vec2 p) {
  UiSystem* ui = gameObject().GetScene() ? gameObject().GetScene()->FindSystem<UiSystem>() : nullptr;
  if (!ui) return {};
  // A handler may have opened or closed a panel: lay out again before the next hit test.
  if (layoutStale_) {
    ui->Layout();
    layoutStale_ = false;
  }
  Graphic* g = ui->Raycast(p);
  return g ? Ref<GameObject>(&g->gameObject()) : Ref<GameObject>();
}

void EventSystem::OnFrame() {
  // Makes the frame's first hit test lay out once; later ones reuse that layout until a handler
  // runs.
  layoutStale_ = true;
  std::set<int> seen;
  for (const Touch& t : Input::Touches()) {
    seen.insert(t.fingerId);
    auto it = pointers_.find(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began: {
        if (it != pointers_.end()) {  // a finger that went down again before we saw it lift
          Release(it->second, it->second.position, true);
          pointers_.erase(it);
        }
        PointerEventData& e = pointers_[t.fingerId];
        e.pointerId = t.fingerId;
        Press(e, t.position);
        break;
      }
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        // A finger without a recorded press is ignored, so no drag starts from the middle of a
        // gesture.
        if (it != pointers_.end()) Move(it->second, t.position, t.deltaPosition);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: {
        if (it == pointers_.end()) {
          // Down and up within one frame (a quick tap): both happen here, at the last position.
          if (t.phase == TouchPhase::Ended) {
            PointerEventData e;
            e.pointerId = t.fingerId;
            Press(e, t.position);
            Release(e, t.position, false);
          }
          break;
        }
        // Copied and erased before any event goes out, so Pointer() already returns null for this
        // finger inside the handlers.
        PointerEventData e = it->second;
        pointers_.erase(it);
        // Moves to the final position first, so a drag gets its last step, or even its begin,
        // before the release.
        Move(e, t.position, t.deltaPosition);
        Release(e, t.position, t.phase == TouchPhase::Canceled);
        break;
      }
    }
  }
  // Pointers that vanished without an end (input reset, device lost) are released without a click.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    PointerEventData e = it->second;
    it = pointers_.erase(it);
    Release(e, e.position, true);
  }
}

void EventSystem::Press(PointerEventData& e, Vec2 position) {
  // The id is saved because the next line wipes all state left from an earlier press.
  int id = e.pointerId;
  e = PointerEventData{};
  e.pointerId = id;
  e.position = e.pressPosition = position;
  e.eligibleForClick = true;
  e.useDragThreshold = true;
  Ref<GameObject> hit = Hit(position);
  e.pointerCurrent = hit;
  e.rawPointerPress = hit;

  Ref<GameObject> pressed(ui_events::FindHandler<IPointerDownHandler>(hit.Get()));
  if (pressed) {
    ui_events::Execute<IPointerDownHandler>(pressed.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    layoutStale_ = true;
  } else {
    // An object that handles clicks but not presses still becomes pointerPress, which Release
    // needs to match for a click.
    pressed = Ref<GameObject>(ui_events::FindHandler<IPointerClickHandler>(hit.Get()));
  }
  LastClick& last = lastClicks_[id];
  double now = Time::Now();
  // Counts from the last delivered click to this press: a click at 1.0 s and a press on the same
  // object at 1.2 s give count + 1, a press at 1.4 s starts again at 1. IsSet keeps two presses on
  // nothing from matching each other.
  e.clickCount = (last.object == pressed && pressed.IsSet() && now - last.time < kDoubleClickSeconds) ? last.count + 1 : 1;
  e.pointerPress = pressed;
  e.pointerDrag = Ref<GameObject>(ui_events::FindHandler<IDragHandler>(hit.Get()));
}

void EventSystem::Move(PointerEventData& e, Vec2 position, Vec2 delta) {
  if (delta == Vec2(0) && position == e.position) return;
  e.delta = delta;
  e.position = position;
  e.pointerCurrent = Hit(position);
  GameObject* drag = e.pointerDrag.Get();
  if (!drag) return;
  if (!e.dragging) {
    // Straight distance from the press point, not the path travelled. With the default threshold
    // of 10, going from (100, 100) to (106, 108) is exactly 10 and begins the drag.
    float moved = glm::length(position - e.pressPosition);
    if (e.useDragThreshold && moved < dragThreshold_) return;
    ui_events::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    e.dragging = true;
    layoutStale_ = true;
    // When one object takes both press and drag it keeps its press, and can still be clicked if
    // released over itself.
    if (e.pointerPress != e.pointerDrag) {
      // The drag takes the pointer over: whatever took the press lets go and gets no click.
      ui_events::Execute<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
      e.eligibleForClick = false;
      e.pointerPress.Reset();
      e.rawPointerPress.Reset();
    }
  }
  // Fetched again because the handlers above may have destroyed the dragged object.
  if ((drag = e.pointerDrag.Get())) {
    ui_events::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
    layoutStale_ = true;
  }
}

void EventSystem::Release(PointerEventData& e, Vec2 position, bool canceled) {
  e.position = position;
  if (ui_events::Execute<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); }))
    layoutStale_ = true;
  // A canceled pointer gets no click, and no hit test either (it may be cancelled while the scene
  // is being torn down).
  GameObject* clickTarget = nullptr;
  if (!canceled) {
    e.pointerCurrent = Hit(position);
    clickTarget = ui_events::FindHandler<IPointerClickHandler>(e.pointerCurrent.Get());
  }
  // The object under the pointer now must resolve to the very one that took the press; sliding off
  // it before lifting gives no click.
  if (clickTarget && e.eligibleForClick && e.pointerPress.Get() == clickTarget) {
    LastClick& last = lastClicks_[e.pointerId];
    // Remembered for the next Press, which works out its clickCount from these values.
    last.object = e.pointerPress;
    last.time = Time::Now();
    last.count = e.clickCount;
    e.clickTime = last.time;
    ui_events::Execute<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    layoutStale_ = true;
  }
  // Sent for cancelled pointers too, so that a drag that has begun is also ended.
  if (e.dragging) ui_events::Execute<IEndDragHandler>(e.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  e.dragging = false;
  e.pointerPress.Reset();
  e.rawPointerPress.Reset();
  e.pointerDrag.Reset();
}

void EventSystem::CancelAll() {
  // The map is emptied before the events go out, so a handler that calls CancelAll again finds
  // nothing left to release.
  auto pending = std::move(pointers_);
  pointers_.clear();
  for (auto& [id, e] : pending) Release(e, e.position, true);
}

}  // namespace engine
