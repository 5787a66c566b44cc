// ExitShopClick: the leave-port button's handler. After every level start it takes the new layout's
// ship from its LevelLinks; a click announces that the ship has left the port, points the follow
// camera at the ship again and gives the player the steering back. The button's call list also calls
// the camera's SetPortOff, which turns the camera back to its sailing pitch and shows the fuel gauge.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}
class PlayerMoveController;

class ExitShopClick : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ship;
  engine::Ref<PlayerMoveController> moveController;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

  // Takes the ship and its movement from the current layout's LevelLinks.
  void RestoreLinks();
  void OnClick();

 private:
  bool subscribed_ = false;
};
