// ProgressBar: the bar between this level's number and the next one's (stored numbers, from 0).
// Its fill is the way to the next level: the coins in hand against the next ship's price (buying
// that ship ends the level), full once the last ship is bought and the gate is the way on.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"

#include <cstdint>

class UpgradeController;

class ProgressBar : public engine::Component {
 public:
  engine::Ref<engine::UiImage> fillImage;
  engine::Ref<engine::TextLabel> currentLevelText, nextLevelText;

  void Visit(engine::FieldVisitor& v) override;  // fillImage, currentLevelText, nextLevelText
  void OnFirstFrame() override;
  void OnFrame() override;
  void SetFill(float value);  // 0-1

  // The share of the next ship's price that `coins` cover (0-1); 1 when no ship is left to buy.
  static float ShareOfNextShip(int64_t coins, int64_t price, bool lastShipBought);

 private:
  engine::Ref<UpgradeController> shop_;
  int framesToLook_ = 0;
};
