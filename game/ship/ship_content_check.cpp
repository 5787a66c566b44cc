// The ship's part of --check-content, for every layout a scene's level manager builds: the shop
// sells the next ship at shipPrices[level] while the ship is below its last model, so the layout's
// balance needs one price fewer than its ship has models; and the movement's editor values must be
// positive (_evacuationTime divides a docking's way). Each problem names the file, the object and
// the field.
#include "engine/core/game_object.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"
#include "engine/serialize/scene_manager.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/levels/level_manager.h"
#include "game/ship/fuel.h"
#include "game/ship/player_move_controller.h"
#include "game/ship/ship_model_controller.h"

#include <fmt/format.h>

#include <cmath>
#include <set>

namespace {

std::string Where(const engine::Component& c, std::string_view type, std::string_view field) {
  return fmt::format("{}:{}.{}", c.gameObject().Path(), type, field);
}

void CheckShip(const engine::Template& layout, std::vector<engine::ContentError>& errors) {
  const std::string& file = layout.AssetPath();
  engine::GameObject& root = *layout.Root();
  const LevelController* controller = root.GetComponent<LevelController>();
  const LevelData* data = controller ? controller->levelDataSO.Get() : nullptr;

  for (const ShipModelController* models : root.GetComponentsInChildren<ShipModelController>(true)) {
    if (models->ships.empty()) {
      errors.push_back({file, 0, Where(*models, "ShipModelController", "ships"), "is empty; the ship needs at least one model"});
      continue;
    }
    for (size_t i = 0; i < models->ships.size(); ++i)
      if (!models->ships[i] || !models->ships[i]->Root())
        errors.push_back(
            {file, 0, Where(*models, "ShipModelController", fmt::format("ships[{}]", i)), "is not a model template"});
    if (!data) continue;  // the level check reports the missing balance
    const size_t wanted = models->ships.size() - 1;
    if (data->shipPrices.size() != wanted)
      errors.push_back(
          {file, 0, Where(*models, "ShipModelController", "ships"),
           fmt::format("{} ship models need {} ship price{} (one for every model below the last), but {} "
                       "LevelData.shipPrices holds {}",
                       models->ships.size(), wanted, wanted == 1 ? "" : "s", data->AssetPath(), data->shipPrices.size())});
  }

  for (const PlayerMoveController* mover : root.GetComponentsInChildren<PlayerMoveController>(true)) {
    const std::pair<const char*, float> positive[] = {
        {"_speedMove", mover->_speedMove}, {"_portSpeed", mover->_portSpeed}, {"_evacuationTime", mover->_evacuationTime}};
    for (const auto& [field, value] : positive)
      if (!(value > 0) || !std::isfinite(value))
        errors.push_back(
            {file, 0, Where(*mover, "PlayerMoveController", field), fmt::format("is {}; it must be positive", value)});
  }
  for (const Fuel* fuel : root.GetComponentsInChildren<Fuel>(true))
    if (!(fuel->_fuelForDriving >= 0) || !std::isfinite(fuel->_fuelForDriving))
      errors.push_back({file, 0, Where(*fuel, "Fuel", "_fuelForDriving"),
                        fmt::format("is {}; a step of steering cannot fill the tank", fuel->_fuelForDriving)});
}

void CheckShips(std::vector<engine::ContentError>& errors) {
  std::set<const engine::Template*> checked;
  for (const std::string& scene : engine::SceneManager::SceneList()) {
    std::vector<engine::ContentError> readErrors;  // the scene pass reports these already
    for (auto& root : engine::SceneFile::Read(scene, readErrors))
      for (const LevelManager* manager : root->GetComponentsInChildren<LevelManager>(true))
        for (const auto& level : manager->levels)
          if (const engine::Template* layout = level.Get(); layout && layout->Root() && checked.insert(layout).second)
            CheckShip(*layout, errors);
  }
}

[[maybe_unused]] const bool kRegistered = engine::ContentChecks::Add("ships", &CheckShips);

}  // namespace
