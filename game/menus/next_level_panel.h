// NextLevelPanel: the panel between levels. With adverts on it offers to double the reward (a coin
// shower after the advert) or to go on without; after either choice only the continue button is left.
// Every exit reloads the game scene with the level number unchanged. Missing buttons are skipped.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class NextLevelPanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> DoubleButton, NoThanksButton, ContinueButton;
  bool enableAds = true;

  void Visit(engine::FieldVisitor& v) override;  // DoubleButton, NoThanksButton, ContinueButton, enableAds
  void OnFirstFrame() override;

  void DoubleClick();
  void NoClick();
  void ContinueClick();
  // The reward of a watched advert: a shower of ten coins from the panel (worth nothing by itself).
  void OnWatchedAds();
  void ShowContinue(bool show);
};
