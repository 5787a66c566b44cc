#include "game/menus/end_game_win_menu.h"

#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(EndGameWinMenu);
