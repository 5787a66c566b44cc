/*
 * Switches between two sets of buttons, the pair that offers a choice and the single continue
 * button, so that ShowContinue turns one set on as it turns the other off. Doubling ends in
 * ShowContinue and stays in the scene, whereas declining and continuing both load scene 0.
 */
#include "game/menus/next_level_panel.h"

#include "engine/audio/audio.h"
#include "engine/core/field_visitor.h"
#include "engine/serialize/scene_manager.h"
#include "engine/core/type_registry.h"
#include "game/economy/coins_take_ui_manager.h"

ENGINE_REGISTER_COMPONENT(NextLevelPanel)
    .Method("DoubleClick", &NextLevelPanel::DoubleClick)
    .Method("NoClick", &NextLevelPanel::NoClick)
    .Method("ContinueClick", &NextLevelPanel::ContinueClick);

void NextLevelPanel::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("DoubleButton", DoubleButton);
  v.Field("NoThanksButton", NoThanksButton);
  v.Field("ContinueButton", ContinueButton);
  v.Field("enableAds", enableAds);
}

void NextLevelPanel::OnFirstFrame() {
  // With adverts on, the buttons stay as the scene set them until a choice is made.
  if (!enableAds) ShowContinue(true);
}

void NextLevelPanel::ShowContinue(bool show) {
  if (engine::GameObject* b = DoubleButton.Get()) b->SetActive(!show);
  if (engine::GameObject* b = NoThanksButton.Get()) b->SetActive(!show);
  if (engine::GameObject* b = ContinueButton.Get()) b->SetActive(show);
}

void NextLevelPanel::DoubleClick() {
  engine::Audio::Play("Button");
  OnWatchedAds();
}

void NextLevelPanel::OnWatchedAds() {
  if (transform().ChildCount() > 0 && CoinsTakeUIManager::InstanceIsNotNull()) {
    engine::Vec3 from = transform().GetChild(0)->Position();
    CoinsTakeUIManager::Instance()->GetManyCoinsInScreen({from.x, from.y}, 0, 10, 150);
  }
  // Outside the check above, so the continue button comes up even when there is no child to start
  // from or no coin manager.
  ShowContinue(true);
}

void NextLevelPanel::NoClick() {
  engine::Audio::Play("Button");
  engine::SceneManager::LoadScene(0);
}

void NextLevelPanel::ContinueClick() {
  engine::Audio::Play("Button");
  engine::SceneManager::LoadScene(0);
}
