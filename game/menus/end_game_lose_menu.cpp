#include "game/menus/end_game_lose_menu.h"

#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(EndGameLoseMenu);
