// The shop's part of --check-content. In every scene file: the shop has its buttons, labels and
// filled bars, and each level layout's shop a price list for every ship it can sell and prices that
// fit an int at the top level. Each problem names the file, the object and the field.
#include "engine/core/game_object.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/ui_image.h"
#include "game/cargo/cargo_container.h"
#include "game/core/stored_levels.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/levels/level_manager.h"
#include "game/ship/fuel.h"
#include "game/ship/ship_model_controller.h"
#include "game/shipyard/upgrade_controller.h"
#include "game/shipyard/upgrade_ship_menu_model.h"
#include "game/shipyard/upgrade_ship_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using Errors = std::vector<engine::ContentError>;

// Builds the place text of a problem: an object whose path is "Shop" gives
// "Shop:UpgradeShipView._capacity" for the field _capacity of that type.
std::string Where(const engine::Component& c, std::string_view type, std::string_view field) {
  return fmt::format("{}:{}.{}", c.gameObject().Path(), type, field);
}

// A null image counts as not filled, so a caller that wants a separate message for a missing bar
// tests for null first, as CheckView does.
bool IsFilled(const engine::UiImage* image) { return image && image->Type() == engine::ImageType::Filled; }

// Adds a problem for each field that fails and goes on, so that one run lists everything wrong
// with the panel instead of stopping at the first gap.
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
  // A bar gives at most one problem: the image type is looked at only when the bar is set.
  for (auto [bar, field] : {std::pair{view.capacity.Get(), "capacity"}, std::pair{view.fuelSupply.Get(), "fuelSupply"}}) {
    if (!bar) errors.push_back({file, 0, Where(view, "UpgradeShipView", field), "is not set; it shows the boost's level"});
    else if (!IsFilled(bar))
      errors.push_back({file, 0, Where(view, "UpgradeShipView", field), "must be a Filled image: the level shows as its fill"});
  }
  // Both ends are allowed: 0 is reported, while 1 and kMaxBoostLevel itself pass.
  if (view.maxUpgrade < 1 || view.maxUpgrade > kMaxBoostLevel)
    errors.push_back({file, 0, Where(view, "UpgradeShipView", "maxUpgrade"),
                      fmt::format("is {}; 1-{} boost levels may be for sale (the stored levels stop there)", view.maxUpgrade,
                                  kMaxBoostLevel)});
}

// Checks one shop: first its own references, then the balance data reached through its level
// controller. `maxUpgrade` comes from the scene's panel, because the number of boost levels is a
// field of the view and not of the shop. `file` is the layout that holds the shop.
void CheckShop(const UpgradeController& shop, int32_t maxUpgrade, const std::string& file, Errors& errors) {
  const std::pair<bool, const char*> refs[] = {{shop._cargoContainer.IsAlive(), "_cargoContainer"},
                                               {shop._fuel.IsAlive(), "_fuel"},
                                               {shop._shipModelController.IsAlive(), "_shipModelController"},
                                               {shop.levelController.IsAlive(), "levelController"}};
  for (const auto& [set, field] : refs)
    if (!set) errors.push_back({file, 0, Where(shop, "UpgradeController", field), "is not set; the shop sells into it"});
  // The price checks below all read the level's data, so they are skipped when it can't be
  // reached. A level controller that is not set was reported by the loop above.
  const LevelController* level = shop.levelController.Get();
  const LevelData* data = level ? level->levelInfo() : nullptr;
  if (!data) return;
  // Price problems name the data's own file, since that is where the numbers are edited; data with
  // an empty asset path falls back to the layout's file.
  const std::string& dataFile = data->AssetPath().empty() ? file : data->AssetPath();
  if (const ShipModelController* ships = shop._shipModelController.Get()) {
    // The entry at the current ship level is the price of the next model, so 4 models need 3
    // prices. The test for an empty list is needed because the sizes are unsigned: 0 - 1 would
    // wrap to a huge number and report a shortage.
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
  // The price is taken at level maxUpgrade, one step beyond the last boost sold, because the panel
  // still gets that price after the last purchase. With base 100, step 50 and 10 levels it is 100
  // + 50 x 10 = 600. The sum is made in 64 bits, as in UpgradeShipMenuModel::BoostCost, so that it
  // can't overflow before it is compared.
  for (const auto& [field, base, step] : boosts) {
    const int64_t top = static_cast<int64_t>(base) + static_cast<int64_t>(step) * maxUpgrade;
    if (top > std::numeric_limits<int32_t>::max())
      errors.push_back({dataFile, 0, fmt::format("LevelData.{}", field),
                        fmt::format("prices the boost at level {} at {}, beyond the largest price {}", maxUpgrade, top,
                                    std::numeric_limits<int32_t>::max())});
  }
}

// Works in two passes over the scene's roots. The first checks the panels and learns how many
// boost levels are for sale; the second checks the shops with that number. One pass would not do,
// since the panel may sit under a later root than the level manager.
void CheckScene(const std::string& file, const engine::ContentChecks::Roots& roots, Errors& errors) {
  // Stays 10 when the scene has no panel with a usable maxUpgrade; the model starts from the same
  // number.
  int32_t maxUpgrade = 10;
  for (auto& r : roots)
    for (const UpgradeShipView* view : r->GetComponentsInChildren<UpgradeShipView>(true)) {
      CheckView(*view, file, errors);
      // With several panels the last usable value counts.
      if (view->maxUpgrade >= 1) maxUpgrade = view->maxUpgrade;  // reported above otherwise
    }
  for (auto& r : roots)
    for (const LevelManager* levels : r->GetComponentsInChildren<LevelManager>(true))
      for (const auto& layout : levels->levels)
        if (layout && layout->Root()) {
          // The layout's path is handed on as the file, so a problem names the layout that holds
          // the shop and not the scene that lists it.
          for (const UpgradeController* shop : layout->Root()->GetComponentsInChildren<UpgradeController>(true))
            CheckShop(*shop, maxUpgrade, layout->AssetPath(), errors);
          // The layout's root holds its shop as a plain component (the shop sits above it).
          const LevelController* root = layout->Root()->GetComponent<LevelController>();
          // The field can hold other components too, so only the cast tells whether it is the
          // shop. An empty reference gives no message here.
          if (root && root->_upgradeController && !dynamic_cast<const UpgradeController*>(root->_upgradeController.Get()))
            errors.push_back(
                {layout->AssetPath(), 0, Where(*root, "LevelController", "_upgradeController"), "is not an UpgradeController"});
        }
}

// The initializer adds CheckScene to the content checks during static initialization. The constant
// itself is not read afterwards, hence the attribute.
[[maybe_unused]] const bool kRegistered = engine::ContentChecks::AddSceneCheck(&CheckScene);

}  // namespace
