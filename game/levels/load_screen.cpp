/*
 * Moves on by scene index: with scene 0 active, LoadingScene loads scene 1.
 */
#include "game/levels/load_screen.h"

#include "engine/serialize/scene_manager.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(LoadScreen).Method("LoadingScene", &LoadScreen::LoadingScene);

void LoadScreen::LoadingScene() { engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneIndex() + 1); }
