#include "game/menus/start_game_menu.h"

#include "engine/serialize/type_registry.h"

ENGINE_REGISTER_COMPONENT(StartGameMenu);
