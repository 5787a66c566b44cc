/*
 * Only registers the component; its behaviour comes from UIMenu.
 */
#include "game/menus/gameplay_menu.h"

#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(GameplayMenu);
