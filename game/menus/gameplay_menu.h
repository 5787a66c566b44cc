// GameplayMenu: the menu that frames the in-game HUD.
#pragma once

#include "game/menus/ui_menu.h"

class GameplayMenu : public Menus::UIMenu {};
