// The coins', the shop's and the menus' part of --check-content. In every scene file: the shop has its
// buttons, labels and filled bars, a price list for every ship it can sell and prices that fit an
// int at the top level; the menus that code opens by class are known to the menu manager; the
// templates of coins, arrows and level dots carry what spawns them needs; the coin pools exist.
// Each problem names the file, the object and the field.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/pool/pool_manager.h"
#include "engine/serialize/content_checks.h"
#include "game/core/stored_levels.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/ui_image.h"
#include "game/cargo/cargo_container.h"
#include "game/economy/coin_mover.h"
#include "game/economy/money_text.h"
#include "game/ship/fuel.h"
#include "game/economy/coins_manager.h"
#include "game/economy/coins_take_ui_manager.h"
#include "game/economy/coins_take_world_manager.h"
#include "game/economy/upgrade_controller.h"
#include "game/economy/upgrade_ship_menu_model.h"
#include "game/economy/upgrade_ship_view.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/levels/level_manager.h"
#include "game/menus/arrow.h"
#include "game/menus/end_game_lose_menu.h"
#include "game/menus/end_game_win_menu.h"
#include "game/menus/enemy_arrow.h"
#include "game/menus/gameplay_menu.h"
#include "game/menus/gui_manager.h"
#include "game/menus/level_bar.h"
#include "game/menus/menu_opener.h"
#include "game/menus/progress_bar.h"
#include "game/menus/revive_menu.h"
#include "game/menus/revive_timer.h"
#include "game/menus/start_game_menu.h"
#include "game/menus/tap_to_start_button.h"
#include "game/menus/ui_menu.h"
#include "game/ship/ship_model_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using Errors = std::vector<engine::ContentError>;

std::string Where(const engine::Component& c, std::string_view type, std::string_view field) {
  return fmt::format("{}:{}.{}", c.gameObject().Path(), type, field);
}

bool IsFilled(const engine::UiImage* image) { return image && image->Type() == engine::ImageType::Filled; }

void CheckView(const UpgradeShipView& view, const std::string& file, Errors& errors) {
  auto need = [&](bool set, const char* field, const char* why) {
    if (!set) errors.push_back({file, 0, Where(view, "UpgradeShipView", field), fmt::format("is not set; {}", why)});
  };
  need(view._boostCapacityButton.IsAlive(), "_boostCapacityButton", "it buys the hold boost");
  need(view._boostFuelCostButton.IsAlive(), "_boostFuelCostButton", "it buys the tank boost");
  need(view._buyNewShip.IsAlive(), "_buyNewShip", "it buys the next ship");
  need(view._capacity.IsAlive(), "_capacity", "it shows the hold boost's price");
  need(view._fuelSupply.IsAlive(), "_fuelSupply", "it shows the tank boost's price");
  need(view._newShip.IsAlive(), "_newShip", "it shows the next ship's price");
  for (auto [bar, field] : {std::pair{view.capacity.Get(), "capacity"}, std::pair{view.fuelSupply.Get(), "fuelSupply"}}) {
    if (!bar) errors.push_back({file, 0, Where(view, "UpgradeShipView", field), "is not set; it shows the boost's level"});
    else if (!IsFilled(bar)) errors.push_back({file, 0, Where(view, "UpgradeShipView", field), "must be a Filled image: the level shows as its fill"});
  }
  if (view.maxUpgrade < 1 || view.maxUpgrade > kMaxBoostLevel)
    errors.push_back({file, 0, Where(view, "UpgradeShipView", "maxUpgrade"),
                      fmt::format("is {}; 1-{} boost levels may be for sale (the stored levels stop there)", view.maxUpgrade, kMaxBoostLevel)});
}

void CheckShop(const UpgradeController& shop, int32_t maxUpgrade, const std::string& file, Errors& errors) {
  const std::pair<bool, const char*> refs[] = {{shop._cargoContainer.IsAlive(), "_cargoContainer"}, {shop._fuel.IsAlive(), "_fuel"},
                                               {shop._shipModelController.IsAlive(), "_shipModelController"},
                                               {shop.levelController.IsAlive(), "levelController"}};
  for (const auto& [set, field] : refs)
    if (!set) errors.push_back({file, 0, Where(shop, "UpgradeController", field), "is not set; the shop sells into it"});
  const LevelController* level = shop.levelController.Get();
  const LevelData* data = level ? level->levelInfo() : nullptr;
  if (!data) return;
  const std::string& dataFile = data->AssetPath().empty() ? file : data->AssetPath();
  if (const ShipModelController* ships = shop._shipModelController.Get()) {
    const size_t needed = ships->ships.empty() ? 0 : ships->ships.size() - 1;
    if (data->shipPrices.size() < needed)
      errors.push_back({dataFile, 0, "LevelData.shipPrices",
                        fmt::format("holds {} prices but {} ({}) has {} ship models: every model but the last needs a price",
                                    data->shipPrices.size(), ships->gameObject().Path(), file, ships->ships.size())});
  }
  // The dearest boost the shop can ask must still be an int.
  const std::tuple<const char*, int32_t, int32_t> boosts[] = {
      {"multiplyPriceToCargoCapacitye", data->basePriceToCargoCapacityUpgrade, data->multiplyPriceToCargoCapacitye},
      {"multiplyPriceToFuelCapacity", data->basePriceToFuelCapacityUpgrade, data->multiplyPriceToFuelCapacity}};
  for (const auto& [field, base, step] : boosts) {
    const int64_t top = static_cast<int64_t>(base) + static_cast<int64_t>(step) * maxUpgrade;
    if (top > std::numeric_limits<int32_t>::max())
      errors.push_back({dataFile, 0, fmt::format("LevelData.{}", field),
                        fmt::format("prices the boost at level {} at {}, beyond the largest price {}", maxUpgrade, top,
                                    std::numeric_limits<int32_t>::max())});
  }
}

constexpr int kMaxCircles = 100;  // a circle is an object of the HUD

void CheckTemplates(engine::GameObject& root, const std::string& file, Errors& errors) {
  for (const EnemyArrow* arrows : root.GetComponentsInChildren<EnemyArrow>(true))
    if (!arrows->arrowTemplate || !arrows->arrowTemplate->Root() || !arrows->arrowTemplate->Root()->GetComponent<Arrow>())
      errors.push_back({file, 0, Where(*arrows, "EnemyArrow", "arrowTemplate"), "is not a template whose root carries an Arrow"});
  for (const LevelBar* bar : root.GetComponentsInChildren<LevelBar>(true)) {
    if (!bar->circleTemplate || !bar->circleTemplate->Root() || !bar->circleTemplate->Root()->GetComponentInChildren<engine::UiImage>(true))
      errors.push_back({file, 0, Where(*bar, "LevelBar", "circleTemplate"), "is not a template with an Image for the circle"});
    if (bar->startMaxValue < 1 || bar->startMaxValue > kMaxCircles)
      errors.push_back({file, 0, Where(*bar, "LevelBar", "startMaxValue"),
                        fmt::format("is {}; the bar needs 1-{} circles", bar->startMaxValue, kMaxCircles)});
  }
  for (const ProgressBar* bar : root.GetComponentsInChildren<ProgressBar>(true))
    if (bar->fillImage && !IsFilled(bar->fillImage.Get()))
      errors.push_back({file, 0, Where(*bar, "ProgressBar", "fillImage"), "must be a Filled image"});
  for (const CoinsTakeUIManager* ui : root.GetComponentsInChildren<CoinsTakeUIManager>(true)) {
    if (!ui->coinTemplate || !ui->coinTemplate->Root() || !ui->coinTemplate->Root()->GetComponent<CoinMover>())
      errors.push_back({file, 0, Where(*ui, "CoinsTakeUIManager", "coinTemplate"), "is not a template whose root carries a CoinMover"});
    if (!ui->toPoint) errors.push_back({file, 0, Where(*ui, "CoinsTakeUIManager", "toPoint"), "is not set; screen coins fly to it"});
  }
  for (const CoinsTakeWorldManager* world : root.GetComponentsInChildren<CoinsTakeWorldManager>(true)) {
    if (!world->coinTemplate || !world->coinTemplate->Root())
      errors.push_back({file, 0, Where(*world, "CoinsTakeWorldManager", "coinTemplate"), "is not a template; deliveries show no coins"});
    if (!world->_parent) errors.push_back({file, 0, Where(*world, "CoinsTakeWorldManager", "_parent"), "is not set; it must lie on the canvas"});
  }
  for (const CoinsManager* coins : root.GetComponentsInChildren<CoinsManager>(true)) {
    if (!coins->_moneyText) errors.push_back({file, 0, Where(*coins, "CoinsManager", "_moneyText"), "is not set; the balance is not shown"});
    if (!coins->moneyImage) errors.push_back({file, 0, Where(*coins, "CoinsManager", "moneyImage"), "is not set; world coins land on it"});
  }
  for (const ReviveTimer* timer : root.GetComponentsInChildren<ReviveTimer>(true))
    if (!(timer->initialTime > 0) || !std::isfinite(timer->initialTime))
      errors.push_back({file, 0, Where(*timer, "ReviveTimer", "initialTime"), fmt::format("is {}; the countdown needs a positive time", timer->initialTime)});
}

struct SceneFacts {
  std::set<std::type_index> menus;       // classes the menu manager knows
  const Menus::GUIManager* manager = nullptr;
  bool tapToStart = false, opener = false, uiCoins = false, worldCoins = false;
  std::set<std::string> pools;
};

void Gather(engine::GameObject& root, SceneFacts& facts) {
  for (const Menus::GUIManager* m : root.GetComponentsInChildren<Menus::GUIManager>(true)) {
    facts.manager = m;
    for (const auto& entry : m->prebakeCashedListUI)
      if (auto* menu = dynamic_cast<Menus::IUIMenu*>(entry.Get())) facts.menus.insert(typeid(*menu));
  }
  for (const Menus::UIMenu* menu : root.GetComponentsInChildren<Menus::UIMenu>(true))
    if (!menu->IsConst) facts.menus.insert(typeid(*menu));
  facts.tapToStart |= !root.GetComponentsInChildren<TapToStartButton>(true).empty();
  facts.opener |= !root.GetComponentsInChildren<MenuOpener>(true).empty();
  facts.uiCoins |= !root.GetComponentsInChildren<CoinsTakeUIManager>(true).empty();
  facts.worldCoins |= !root.GetComponentsInChildren<CoinsTakeWorldManager>(true).empty();
  for (const engine::PoolManager* pm : root.GetComponentsInChildren<engine::PoolManager>(true))
    for (const auto& p : pm->pools) facts.pools.insert(p.name);
}

template <class M>
void NeedMenu(const SceneFacts& facts, const char* why, const std::string& file, Errors& errors) {
  if (facts.menus.count(typeid(M))) return;
  errors.push_back({file, 0, fmt::format("{}:Menus::GUIManager.prebakeCashedListUI", facts.manager->gameObject().Path()),
                    fmt::format("knows no {}; {} opens it by class", TypeNameOf<M>(), why)});
}

void CheckScene(const std::string& file, Errors& errors) {
  Errors readErrors;  // the scene pass reports these already
  auto roots = engine::SceneFile::Read(file, readErrors);
  if (roots.empty()) return;
  SceneFacts facts;
  int32_t maxUpgrade = 10;
  for (auto& r : roots) {
    Gather(*r, facts);
    CheckTemplates(*r, file, errors);
    for (const UpgradeShipView* view : r->GetComponentsInChildren<UpgradeShipView>(true)) {
      CheckView(*view, file, errors);
      if (view->maxUpgrade >= 1) maxUpgrade = view->maxUpgrade;  // reported above otherwise
    }
  }
  for (auto& r : roots)
    for (const LevelManager* levels : r->GetComponentsInChildren<LevelManager>(true))
      for (const auto& layout : levels->levels)
        if (layout && layout->Root())
          for (const UpgradeController* shop : layout->Root()->GetComponentsInChildren<UpgradeController>(true))
            CheckShop(*shop, maxUpgrade, layout->AssetPath(), errors);
  if (facts.manager) {
    NeedMenu<EndGameWinMenu>(facts, "the end of a won game", file, errors);
    NeedMenu<EndGameLoseMenu>(facts, "the end of a lost game", file, errors);
    if (facts.tapToStart) {
      NeedMenu<StartGameMenu>(facts, "the tap to start", file, errors);
      NeedMenu<GameplayMenu>(facts, "the tap to start", file, errors);
    }
    if (facts.opener) NeedMenu<ReviveMenu>(facts, "the menu conveyor", file, errors);
  }
  auto needPool = [&](bool used, const char* pool, const char* who) {
    if (used && !facts.pools.count(pool))
      errors.push_back({file, 0, fmt::format("PoolManager.pools"), fmt::format("has no pool \"{}\"; {} spawns from it", pool, who)});
  };
  needPool(facts.uiCoins, CoinsTakeUIManager::kPool, "CoinsTakeUIManager");
  needPool(facts.worldCoins, CoinsTakeWorldManager::kPool, "CoinsTakeWorldManager");
}

void CheckEconomyAndMenus(Errors& errors) {
  namespace fs = std::filesystem;
  const fs::path scenes = engine::Application::ContentDir() / "Scenes";
  std::error_code ec;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(scenes, ec))
    if (std::error_code fileEc; entry.path().extension() == ".json" && entry.is_regular_file(fileEc)) files.push_back("Scenes/" + entry.path().filename().string());
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) CheckScene(file, errors);
}

[[maybe_unused]] const bool kRegistered = engine::ContentChecks::Add("coins, shop and menus", &CheckEconomyAndMenus);
[[maybe_unused]] const bool kRegisteredForStart = engine::ContentChecks::AddSceneCheck(&CheckScene);

}  // namespace
