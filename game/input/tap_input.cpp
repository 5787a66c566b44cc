/*
 * Turns pointer presses and releases into events, then stores the held state, so handlers calling
 * IsTapped() read the previous frame's value.
 */
#include "game/input/tap_input.h"

#include "engine/core/type_registry.h"
#include "engine/input/input.h"

ENGINE_REGISTER_COMPONENT(TapInput);

void TapInput::OnFrame() {
  if (engine::Input::PointerDown()) OnTapDown.Invoke();
  else if (engine::Input::PointerUp()) OnTapUp.Invoke();
  isTapped = engine::Input::PointerHeld();
}
