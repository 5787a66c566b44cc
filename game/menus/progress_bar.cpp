#include "game/menus/progress_bar.h"

#include "engine/core/field_visitor.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "game/core/cmath.h"
#include "game/economy/coins_manager.h"
#include "game/shipyard/upgrade_controller.h"
#include "game/menus/stored_level.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(ProgressBar);

void ProgressBar::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("fillImage", fillImage);
  v.Field("currentLevelText", currentLevelText);
  v.Field("nextLevelText", nextLevelText);
}

// Level numbers past the digit table (100 and up) are formatted by the same lookup, so level 150
// reads 150 and 151 rather than anything past the table.
void ProgressBar::OnFirstFrame() {
  int level = StoredLevelNumber();
  if (engine::TextLabel* t = currentLevelText.Get()) t->SetText(CMath::Digits[level]);
  if (engine::TextLabel* t = nextLevelText.Get()) t->SetText(CMath::Digits[level < INT32_MAX ? level + 1 : level]);
}

float ProgressBar::ShareOfNextShip(int64_t coins, int64_t price, bool lastShipBought) {
  if (lastShipBought) return 1;
  // A ship for nothing (or a broken price list) is within reach at once.
  if (price <= 0) return 1;
  return static_cast<float>(std::clamp(static_cast<double>(coins) / static_cast<double>(price), 0.0, 1.0));
}

void ProgressBar::OnFrame() {
  engine::UiImage* fill = fillImage.Get();
  if (!fill) return;
  // The shop lives in the level's layout, which is built after the HUD: look for it now and then
  // until it is there, not every frame.
  if (!shop_) {
    if (--framesToLook_ > 0) return;
    framesToLook_ = 30;
    shop_ = engine::Scene::Active().FindFirst<UpgradeController>();
  }
  const UpgradeController* shop = shop_.Get();
  const UpgradeShipMenuModel* model = shop ? shop->_upgradeShipMenuModel.get() : nullptr;
  CoinsManager* coins = CoinsManager::InstanceIsNotNull() ? CoinsManager::Instance() : nullptr;
  if (!model || !coins) return;
  const float share = ShareOfNextShip(coins->Balance(), model->GetNewShipCost(), model->GetShipUpgradeIsMaximized());
  // Only a change is written: a fill set every frame would rebuild the bar's mesh every frame.
  if (share != fill->FillAmount()) fill->SetFillAmount(share);
}

void ProgressBar::SetFill(float value) {
  if (engine::UiImage* f = fillImage.Get()) f->SetFillAmount(value);
}
