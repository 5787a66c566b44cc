// MenuOpener: opens the menus that no rule of the game opens by itself (the end-of-game menus, the
// revive menu) and runs the conveyor over them, for the scene's own wiring, the debug tools and the
// scenario runner ("call": "MenuOpener.RunConveyor").
#pragma once

#include "engine/core/component.h"

class MenuOpener : public engine::Component {
 public:
  void OpenWin();
  void OpenLose();
  void OpenRevive();
  // Revive, then lose, then win, one after another as each is closed.
  void RunConveyor();
  int ConveyorRuns() const { return ended_; }

 private:
  int ended_ = 0;
};
