// EventSystem: turns the frame's touches (the mouse is finger 0) into UI pointer events: down, up,
// click, and drags (begin, drag, end) once a pressed pointer moves `dragThreshold` pixels. Events go
// to the topmost raycast target under the pointer, in reverse drawing order; graphics that are no
// raycast target are skipped, so touches pass through them to what lies behind. A click is sent when
// the pointer is released over the same object that took the press and no drag took it over.
// One EventSystem per scene; it runs in its OnFrame, after the frame's input has been read.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

#include <map>

namespace engine {

class UiSystem;

class EventSystem : public Component {
 public:
  void Visit(FieldVisitor& v) override;  // dragThreshold
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

  // The active event system (the last one activated), or null.
  static EventSystem* Current();

  float DragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

  // Whether the UI has pointer `pointerId`: its press began on a raycast target, or, when it is not
  // pressed, a raycast target lies under it. Gameplay input asks this to leave UI touches alone.
  bool IsPointerOverUI(int pointerId = 0) const;
  // Whether a raycast target of the active scene lies under `screenPoint` (as of the last layout).
  static bool IsPointerOverUI(Vec2 screenPoint);
  // The object of the topmost raycast target under `screenPoint`, or null.
  static GameObject* RaycastObject(Vec2 screenPoint);

  // A pointer being pressed now, or null.
  const PointerEventData* Pointer(int pointerId) const;

  // Releases every pressed pointer (its up and end-drag events are sent; no click).
  void CancelAll();

 private:
  void Press(PointerEventData& e, Vec2 position);
  void Move(PointerEventData& e, Vec2 position, Vec2 delta);
  void Release(PointerEventData& e, Vec2 position, bool canceled);
  Ref<GameObject> Hit(Vec2 position);

  float dragThreshold_ = 10;  // pixels a pressed pointer moves before a drag begins
  std::map<int, PointerEventData> pointers_;
  struct LastClick {
    Ref<GameObject> object;
    double time = -1;
    int count = 0;
  };
  std::map<int, LastClick> lastClicks_;
  bool layoutStale_ = true;
};

}  // namespace engine
