// TapToStartButton: the touch area of the start menu. The first touch closes the start menu, opens the
// gameplay menu and tells the game that play has begun (EventManager::OnStartGame). With
// `onPointerDown` the start comes as the finger goes down; otherwise a button calls OnClick.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

class TapToStartButton : public engine::Component, public engine::IPointerDownHandler {
 public:
  bool destroyScript = false;  // remove this component after the first start
  bool onPointerDown = true;   // start on the finger going down rather than on a click

  void Visit(engine::FieldVisitor& v) override;  // destroyScript, onPointerDown
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnClick();
};
