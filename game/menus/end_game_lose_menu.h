// EndGameLoseMenu: the menu shown when a game is lost.
#pragma once

#include "game/menus/ui_menu.h"

class EndGameLoseMenu : public Menus::UIMenu {};
