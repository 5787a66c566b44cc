// TapInput: presses and releases of the screen (or the left mouse button) as events, and whether
// it is held now. One per scene; the game manager's object carries it as an alternative control.
#pragma once

#include "engine/core/action.h"
#include "game/core/singleton.h"

class TapInput : public Singleton<TapInput> {
 public:
  engine::Action<> OnTapDown;
  engine::Action<> OnTapUp;

  void OnFrame() override;
  bool IsTapped() const { return isTapped; }

 private:
  bool isTapped = false;
};
