// EndGameLoseMenu: the menu shown when a game is lost; its button plays the same level again.
#pragma once

#include "game/menus/ui_menu.h"

class EndGameLoseMenu : public Menus::UIMenu {
 public:
  // Reloads the game scene; the stored level number is left as it is.
  void NextClick();
};
