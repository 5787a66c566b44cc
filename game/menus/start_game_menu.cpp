/*
 * Registers the start menu's type; its behaviour is all inherited from UIMenu.
 */
#include "game/menus/start_game_menu.h"

#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(StartGameMenu);
