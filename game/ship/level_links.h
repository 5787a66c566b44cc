// LevelLinks: the layout's directory of the ship's parts, for components that live outside the
// layout (the leave-port button) and must find the new ship after every level start.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

class PlayerMoveController;
class CargoContainer;

class LevelLinks : public engine::Component {
 public:
  engine::Ref<PlayerMoveController> playerMoveController;
  engine::Ref<engine::GameObject> player;
  engine::Ref<CargoContainer> cargoContainer;

  void Visit(engine::FieldVisitor& v) override;
};
