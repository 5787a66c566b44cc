// EndGameWinMenu: the menu shown when a game is won.
#pragma once

#include "game/menus/ui_menu.h"

class EndGameWinMenu : public Menus::UIMenu {};
