// Pointer events of the UI. A component receives them by implementing the handler interfaces; the
// event system sends each event to the first object, from the hit graphic's object up through its
// parents, that has an active and enabled component implementing the handler, and calls every such
// component on that object.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math.h"

#include <vector>

namespace engine {

class Graphic;

struct PointerEventData {
  int pointerId = 0;                // the touch's finger id (0 is the mouse / first touch)
  Vec2 position{0};                 // pixels, bottom-left origin
  Vec2 delta{0};                    // movement since the last event of this pointer
  Vec2 pressPosition{0};            // where the press began
  Ref<GameObject> pointerPress;     // the object that took the press (down handler, else click handler)
  Ref<GameObject> rawPointerPress;  // the object whose graphic was hit at the press
  Ref<GameObject> pointerDrag;      // the object that takes drag events
  Ref<GameObject> pointerCurrent;   // the object hit under the pointer now (null over no UI)
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;  // a down handler may clear it to get drags from the first pixel
  int clickCount = 0;            // 2 for a double tap
  double clickTime = 0;          // Time::Now() of the last click
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

namespace ui_events {

// The handlers of type H on `object` that are active and enabled, in component order.
template <class H>
std::vector<Ref<Component>> HandlersOn(GameObject& object) {
  std::vector<Ref<Component>> out;
  for (const auto& c : object.Components())
    if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) out.push_back(Ref<Component>(c.get()));
  return out;
}

// The first object from `start` up through its parents that handles H; null if none.
template <class H>
GameObject* FindHandler(GameObject* start) {
  for (GameObject* g = start; g; g = g->transform().Parent() ? &g->transform().Parent()->gameObject() : nullptr)
    if (!HandlersOn<H>(*g).empty()) return g;
  return nullptr;
}

// Calls `fn` on every H of `object` (not its parents); true if any was called. Handlers removed
// or disabled by an earlier one are skipped.
template <class H, class F>
bool Execute(GameObject* object, F&& fn) {
  if (!object) return false;
  bool any = false;
  for (const Ref<Component>& r : HandlersOn<H>(*object)) {
    Component* c = r.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    fn(*dynamic_cast<H*>(c));
    any = true;
  }
  return any;
}

// Sends H to the first handler of it from `start` upwards; the object that took it, or null.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* start, F&& fn) {
  GameObject* target = FindHandler<H>(start);
  if (!target) return nullptr;
  Ref<GameObject> keep(target);
  Execute<H>(target, std::forward<F>(fn));
  return keep.Get();
}

}  // namespace ui_events

}  // namespace engine
