// ShipModelController: shows the ship model of the stored ship level and swaps it when the player buys
// the next ship. At a level at or above the layout's threshold it opens the passage to the next area,
// and some models move the deck point where the hold stacks its boxes.
//
// The stored level is read afresh at every step. One beyond the last model is stored back as the last
// (an upgrade at the last model lands there and is corrected the same way); a negative one, which no
// play can produce, counts as 0 and is stored as 0 with a warning. The ship's box collider takes the
// length and width of the model shown.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/serialize/scene_file.h"
#include "game/core/prefs_value.h"
#include "game/core/stored_levels.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class CargoContainer;
class LevelController;

class ShipModelController : public engine::Component {
 public:
  static constexpr const char* kShipLevelKey = "ShipLevel";

  std::vector<engine::AssetRef<engine::Template>> ships;  // the models; the index is the ship level
  engine::Ref<engine::GameObject> currentModel;           // the model shown now
  engine::Ref<LevelController> levelController;           // the layout's; the nearest one above when not set
  engine::Ref<CargoContainer> cargoContainer;             // the hold; the one on the ship when not set
  engine::Ref<engine::Transform> newPointForCargo;        // the deck point of the level-1 ship
  PrefsValue<int32_t> shipLevel{kShipLevelKey, 0};

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;

  // The next ship (bought in the shop).
  void UpgradeShip();
  // Shows the model of the stored level.
  void SwitchModel();

  // The stored "ShipLevel", sound (game/core/stored_levels.h).
  int32_t ShipLevel() { return SoundShipLevel(shipLevel.Value(), static_cast<int32_t>(ships.size())); }
  bool ShipIsMaximized() { return ShipLevel() >= static_cast<int32_t>(ships.size()) - 1; }

 private:
  int32_t CheckedLevel();
  void FitCollider(engine::GameObject& model);
};
