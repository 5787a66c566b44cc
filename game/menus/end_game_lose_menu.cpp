#include "game/menus/end_game_lose_menu.h"

#include "engine/serialize/scene_manager.h"
#include "engine/serialize/type_registry.h"

ENGINE_REGISTER_COMPONENT(EndGameLoseMenu).Method("NextClick", &EndGameLoseMenu::NextClick);

void EndGameLoseMenu::NextClick() { engine::SceneManager::LoadScene(0); }
