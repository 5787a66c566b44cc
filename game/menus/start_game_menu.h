// StartGameMenu: the menu that is open when a level's scene starts; the first tap closes it.
#pragma once

#include "game/menus/ui_menu.h"

class StartGameMenu : public Menus::UIMenu {};
