// LevelController: the root component of a level layout. It points the follow camera at the
// layout's ship, shows the upgrade-shop panel while the ship lies in a port and hides it when the
// ship leaves, opens the passage to the next area (YOUSHALLPASS) and hands out the layout's
// balance asset (levelInfo).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/field_visitor.h"
#include "game/levels/level_data.h"

#include <cstdint>

namespace engine {
class Collider;
class GameObject;
class Transform;
}  // namespace engine
class OrderController;
class UpgradeController;

class LevelController : public engine::Component {
 public:
  engine::Ref<OrderController> _orderController;
  engine::Ref<UpgradeController> _upgradeController;  // its panel replaces _upgradeShipMenu at the first frame
  engine::Ref<engine::GameObject> _upgradeShipMenu;  // the shop panel; hidden until a port is reached
  engine::Ref<engine::Transform> relocatePoint;
  int32_t levelToRelocate = 0;                       // the ship level from which the passage opens
  engine::Ref<engine::Transform> ship;
  engine::Ref<engine::Transform> wavesSpawnerParent;  // its children are where waves rise
  engine::Ref<engine::Collider> gate;                // blocks the passage until it opens
  engine::Ref<engine::GameObject> gateVisual;        // what the player sees of the gate; hidden with it
  engine::Ref<engine::Collider> triggerRelocation;   // the passage's trigger, off until it opens
  engine::AssetRef<LevelData> levelDataSO;

  void Visit(engine::FieldVisitor& v) override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFirstFrame() override;

  // Shows the shop panel in port (true), hides it when the ship leaves (false).
  void ActivateUpgradeShipMenu(bool isPort);
  // Opens the passage: the gate goes, the passage's trigger comes.
  void YOUSHALLPASS();
  LevelData* levelInfo() const { return levelDataSO.Get(); }
};
