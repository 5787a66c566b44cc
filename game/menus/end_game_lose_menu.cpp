/*
 * Answers the menu's button by playing a sound and then loading scene 0.
 */
#include "game/menus/end_game_lose_menu.h"

#include "engine/audio/audio.h"
#include "engine/core/type_registry.h"
#include "engine/serialize/scene_manager.h"

ENGINE_REGISTER_COMPONENT(EndGameLoseMenu).Method("NextClick", &EndGameLoseMenu::NextClick);

void EndGameLoseMenu::NextClick() {
  engine::Audio::Play("Button");
  engine::SceneManager::LoadScene(0);
}
