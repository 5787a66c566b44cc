// ViewportDragInput: drags over its UI area reported in viewport units (fractions of the screen's
// width and height), so a reader's sensitivity does not depend on the screen's resolution.
#pragma once

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_events.h"
#include "game/core/singleton.h"

class ViewportDragInput : public Singleton<ViewportDragInput>, public engine::IDragHandler {
 public:
  engine::Action<engine::Vec2, engine::Vec2> OnDragPointer;  // (delta, position), viewport units

  void OnDrag(engine::PointerEventData& e) override;
};
