// LevelController: the root component of a level layout. It points the follow camera at the
// layout's ship, shows the upgrade-shop panel while the ship lies in a port and hides it when the
// ship leaves, opens the passage to the next area (YOUSHALLPASS) and hands out the layout's
// balance asset (levelInfo).
#pragma once

#include "engine/core/action.h"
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

class LevelController : public engine::Component {
 public:
  // The layout's OrderController and UpgradeController. They sit above the level's data in the game's
  // layers, so they are held as components here; the layouts' content check holds their types, and
  // the shop hands its panel to _upgradeShipMenu when it is created.
  engine::Ref<engine::Component> _orderController;
  engine::Ref<engine::Component> _upgradeController;
  engine::Ref<engine::GameObject> _upgradeShipMenu;  // the shop panel; hidden until a port is reached
  engine::Ref<engine::Transform> relocatePoint;
  int32_t levelToRelocate = 0;  // the ship level from which the passage opens
  engine::Ref<engine::Transform> ship;
  engine::Ref<engine::Transform> wavesSpawnerParent;  // its children are where waves rise
  engine::Ref<engine::Collider> gate;                 // blocks the passage until it opens
  engine::Ref<engine::GameObject> gateVisual;         // what the player sees of the gate; hidden with it
  engine::Ref<engine::Collider> triggerRelocation;    // the passage's trigger, off until it opens
  engine::AssetRef<LevelData> levelDataSO;

  // The ship has docked (true) or left its port (false): Port::ArrivalPort is this event, kept here so
  // that the layout's root, below the ports, can listen to it.
  static inline engine::Action<bool> arrivalPort;
  // Raised at the layout's first frame with its ship: the follow camera takes it as its target.
  static inline engine::Action<engine::Transform*> shipPlaced;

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
