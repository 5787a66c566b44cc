/*
 * Exposes the settings assets and the last result to visitors, applies the data and art assets to
 * the scene on edit, and records each end-of-game status it hears. The subscription starts at the
 * first frame and ends with the reset on destroy.
 */
#include "game/core/game_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "game/core/event_manager.h"

ENGINE_REGISTER_COMPONENT(GameManager);

void GameManager::Visit(engine::FieldVisitor& v) {
  Singleton::Visit(v);
  v.Field("dataInstaller", dataInstaller);
  v.Field("artInstaller", artInstaller);
  v.Field("overridesInstaller", overridesInstaller);
  v.Field("Status", status_);
}

void GameManager::OnEdited() {
  engine::Scene* scene = gameObject().GetScene();
  if (!scene) return;
  // Either asset may be unset; overridesInstaller is not applied here.
  if (dataInstaller) dataInstaller->Apply(*scene);
  if (artInstaller) artInstaller->Apply(*scene);
}

void GameManager::OnFirstFrame() {
  EventManager::OnEndGame().Subscribe(GlobalEvent<EndGameStatus>::Callback(this, &GameManager::OnEndGame), 0);
}

void GameManager::OnDestroy() { EventManager::Reset(); }

// The matching end-of-game menu is opened by the menu manager, which hears the same event.
void GameManager::OnEndGame(EndGameStatus status) { status_ = status; }
