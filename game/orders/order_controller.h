// OrderController: the game loop of a level. An order takes the boxes of a departure port to a
// random other port: with an empty hold, the port the ship is received at loads its stack and a
// random other port becomes the arrival; there the hold unloads for coins and the next order starts
// at once from that port. Losing the whole cargo cancels the order; a dry tank sends the ship to
// the nearest port. The compass points at the port to go to; the mission label hears of every
// change of the arrival port (InfoArrivalePort).
//
// No order (arrival none, hold Empty) -> received at a port -> Loading -> Carrying -> received at
// the arrival port -> Unloading -> the next order's Loading at that port.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/rx/routine.h"
#include "engine/core/field_visitor.h"

#include <vector>

namespace engine {
class GameObject;
}
class CargoContainer;
class Compass;
class LevelController;
class PlayerMoveController;
class Port;

class OrderController : public engine::Component {
 public:
  engine::Event<OrderController, bool> OnCompleteOrder;  // true at each delivery, before unloading
  engine::Ref<Compass> _compass;
  engine::Ref<PlayerMoveController> _playerMoveController;
  engine::Ref<CargoContainer> _cargoContainer;
  engine::Ref<engine::GameObject> _player;  // distances are measured from it
  std::vector<engine::Ref<Port>> _ports;    // every port of the scene, found at creation
  engine::Ref<LevelController> levelController;
  engine::Ref<Port> _portDeparture;
  engine::Ref<Port> _portArrival;
  engine::Ref<Port> _closestPort;
  engine::Action<> InfoArrivalePort;  // the arrival port was chosen or cleared
  // Raised by every order controller when it is created: the shop's view keeps it for its panel.
  static inline engine::Action<OrderController*> created;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDeactivate() override;

  Port* ArrivalPort() const { return _portArrival.Get(); }
  Port* DeparturePort() const { return _portDeparture.Get(); }
  // Draws an arrival port and loads the departure's stack, when the hold is empty.
  void MakeNewOrder();
  // Cancels the order (the whole cargo is gone, or the tank ran dry).
  void LoseCargo();
  // The port nearest the ship; among equal distances the later one in _ports. Drops ports that
  // no longer exist.
  Port* FindClosestPort();
  // A port received the ship (every entry, and every step the ship lies there empty).
  void CheckPort(Port* port);
  // The tank ran dry: the ship is taken to the nearest port's dock.
  void OnImpossibilityOfMovement();

 private:
  void StartOrder();
  void FindPortArrival();
  engine::Routine OnCargoRemoved(engine::Ref<Port> port);
  void ShowUpgradeMenu();
  void Subscribe(bool on);

  bool subscribed_ = false;
  std::vector<engine::Ref<Port>> subscribedPorts_;
};
