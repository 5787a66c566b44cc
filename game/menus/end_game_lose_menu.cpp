#include "game/menus/end_game_lose_menu.h"

#include "engine/serialize/type_registry.h"

ENGINE_REGISTER_COMPONENT(EndGameLoseMenu);
