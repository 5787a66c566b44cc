// Map: fields and subscriptions, nearest port, the arrival draw, receptions and deliveries.
#include "game/orders/order_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/cargo/cargo_container.h"
#include "game/orders/compass.h"
#include "game/cargo/port.h"
#include "game/levels/level_controller.h"
#include "game/ship/fuel.h"
#include "game/ship/player_move_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

// Registers both methods under their names as well, so renaming one here changes the name it is
// known by outside the code.
ENGINE_REGISTER_COMPONENT(OrderController)
    .Method("MakeNewOrder", &OrderController::MakeNewOrder)
    .Method("LoseCargo", &OrderController::LoseCargo);

void OrderController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_compass", _compass);
  v.Field("_playerMoveController", _playerMoveController);
  v.Field("_cargoContainer", _cargoContainer);
  v.Field("_player", _player);
  v.Field("_ports", _ports);
  v.Field("levelController", levelController);
  v.Field("_portDeparture", _portDeparture);
  v.Field("_portArrival", _portArrival);
  v.Field("_closestPort", _closestPort);
}

// The order of steps matters: the ports are collected first because StartOrder measures them and
// Subscribe copies the list. By the time created is raised, the departure port is chosen and the
// events are connected.
void OrderController::OnCreate() {
  // Whatever list was loaded with the scene is dropped and replaced by the ports actually found.
  _ports.clear();
  for (Port* port : gameObject().GetScene()->FindAll<Port>()) _ports.emplace_back(port);
  StartOrder();
  Subscribe(true);
  created.Invoke(this);
  if (Port* closest = _closestPort.Get())
    if (Compass* compass = _compass.Get()) compass->SetTarget(&closest->transform(), false);
}

void OrderController::OnDeactivate() { Subscribe(false); }

void OrderController::Subscribe(bool on) {
  // Makes repeated calls harmless: a second Subscribe(true) would otherwise add the callbacks
  // again and handle each reception twice.
  if (on == subscribed_) return;
  const engine::Callback<Port*> check{this, &OrderController::CheckPort};
  const engine::Callback<> lose{this, &OrderController::LoseCargo};
  const engine::Callback<> stranded{this, &OrderController::OnImpossibilityOfMovement};
  Fuel* fuel = _player ? _player->GetComponent<Fuel>() : nullptr;
  CargoContainer* hold = _player ? _player->GetComponent<CargoContainer>() : nullptr;
  if (on) {
    // A copy is kept because FindClosestPort may erase entries from _ports; unsubscribing walks
    // exactly the ports that were subscribed.
    subscribedPorts_ = _ports;
    for (const auto& p : subscribedPorts_)
      if (Port* port = p.Get()) port->OnArrivalAtPort.Subscribe(check);
    if (PlayerMoveController* mover = _playerMoveController.Get()) mover->OnImpossibilityOfMovement.Subscribe(stranded);
    // An empty tank and a lost cargo both end in LoseCargo, while the mover's own event leads to
    // the nearest port.
    if (fuel) fuel->OnEmptyFuelTank.Subscribe(lose);
    if (hold) hold->CragoLose.Subscribe(lose);
  } else {
    for (const auto& p : subscribedPorts_)
      if (Port* port = p.Get()) port->OnArrivalAtPort.Unsubscribe(check);
    subscribedPorts_.clear();
    if (PlayerMoveController* mover = _playerMoveController.Get()) mover->OnImpossibilityOfMovement.Unsubscribe(stranded);
    if (fuel) fuel->OnEmptyFuelTank.Unsubscribe(lose);
    if (hold) hold->CragoLose.Unsubscribe(lose);
  }
  subscribed_ = on;
}

// Makes the nearest port the provisional departure. The first reception with an empty hold
// replaces it with the port actually reached.
void OrderController::StartOrder() {
  Port* closest = FindClosestPort();
  _portDeparture = closest;
  if (closest)
    if (Compass* compass = _compass.Get()) compass->SetTarget(&closest->transform(), false);
}

Port* OrderController::FindClosestPort() {
  // Dead references go first, since the loop below uses each port without a null test.
  std::erase_if(_ports, [](const engine::Ref<Port>& p) { return !p.IsAlive(); });
  const engine::GameObject* player = _player.Get();
  if (!player) {
    engine::Log::Error("OrderController: no _player to measure from", this);
    // Without a player the previous result is returned unchanged, which may be none.
    return _closestPort.Get();
  }
  const engine::Vec3 from = player->transform().Position();
  Port* best = nullptr;
  // Starting from infinity lets the first port win at once. Distances 40, 25, 25 pick the third;
  // an empty list leaves best null and clears _closestPort.
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& p : _ports) {
    Port* port = p.Get();
    const float d = glm::distance(port->transform().Position(), from);
    if (d <= bestDistance) {  // equal distances: the later port wins
      bestDistance = d;
      best = port;
    }
  }
  _closestPort = best;
  return best;
}

void OrderController::MakeNewOrder() {
  const CargoContainer* hold = _cargoContainer.Get();
  // A hold with boxes still belongs to a running order, so no second one is drawn over it.
  if (!hold || hold->NotEmpty()) return;
  FindPortArrival();
}

void OrderController::FindPortArrival() {
  Port* departure = _portDeparture.Get();
  if (!departure) {
    engine::Log::Error("OrderController: an order needs a departure port; no order", this);
    return;
  }
  // Drawing until a port other than the departure comes up needs one: a layout with a single port
  // would draw for ever.
  std::vector<Port*> others;
  for (const auto& p : _ports)
    if (Port* port = p.Get(); port && port != departure) others.push_back(port);
  if (others.empty()) {
    engine::Log::Error(fmt::format("OrderController: a level needs at least two ports and has {}; no order", _ports.size()),
                       this);
    return;
  }
  Port* arrival = nullptr;
  // Draws from the whole list and rejects the departure and empty references. With ports A, B, C
  // and departure A, a draw of A is repeated until B or C comes up.
  while (!arrival || arrival == departure)
    arrival = _ports[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_ports.size())))].Get();
  // Stored before the event is raised, so a listener that asks ArrivalPort() gets the new port.
  _portArrival = arrival;
  InfoArrivalePort.Invoke();
  if (Compass* compass = _compass.Get()) compass->SetTarget(&arrival->transform(), false);
  if (CargoContainer* hold = _cargoContainer.Get()) hold->SetCargo(departure->Cargoes);
  // Stays false while the boxes are under way; CheckPort sets it back to true at delivery.
  departure->CanHaveCargoes = false;
}

void OrderController::ShowUpgradeMenu() {
  if (LevelController* controller = levelController.Get()) controller->ActivateUpgradeShipMenu(true);
}

// Sorts a reception by two questions: is this the arrival port, and does the hold carry boxes? The
// arrival port with an empty hold matches no branch, so nothing is started while OnCargoRemoved
// has yet to move the order on.
void OrderController::CheckPort(Port* port) {
  CargoContainer* hold = _cargoContainer.Get();
  if (!hold || !port || hold->Loading()) return;
  Port* arrival = _portArrival.Get();
  if (port == arrival && hold->NotEmpty()) {
    OnCompleteOrder.Raise(true);
    // Done while _portDeparture still names the port the boxes came from; OnCargoRemoved later
    // overwrites it.
    if (Port* departure = _portDeparture.Get()) departure->CanHaveCargoes = true;
    // The callback runs later, so it holds a Ref, which can tell that the port is gone, instead of
    // a bare pointer.
    engine::Ref<Port> delivered = port;
    hold->RemoveCargo(port->PointGiveCargoInPort() ? port->PointGiveCargoInPort() : &port->transform(), [this, delivered] {
      if (Port* departure = _portDeparture.Get()) departure->FillPortWithCargo();
      ShowUpgradeMenu();
      if (gameObject().ActiveInHierarchy()) (void)engine::StartRoutine(this, OnCargoRemoved(delivered));
    });
  } else if (port != arrival && hold->NotEmpty()) {
    // Calling at a wrong port with cargo aboard changes nothing about the order.
    ShowUpgradeMenu();
  } else if (port != arrival) {
    // Must precede MakeNewOrder, which loads the stack of _portDeparture and excludes that port
    // from the draw.
    _portDeparture = port;
    ShowUpgradeMenu();
    MakeNewOrder();
  }
}

// Waits frame by frame until the hold reports empty, because MakeNewOrder refuses a hold with
// boxes. A hold that disappears ends the wait as well.
engine::Routine OrderController::OnCargoRemoved(engine::Ref<Port> port) {
  while (_cargoContainer && _cargoContainer->NotEmpty()) co_await engine::NextFrame{};
  if (PlayerMoveController* mover = _playerMoveController.Get()) mover->UpdateShip();
  // The old arrival is cleared and the delivery port becomes the departure before the next draw,
  // so the new trip starts here and cannot end here.
  _portArrival = nullptr;
  _portDeparture = port;
  MakeNewOrder();
}

// With the arrival cleared, any port counts as "not the arrival" in CheckPort, so the next
// reception with an empty hold begins a fresh order.
void OrderController::LoseCargo() {
  _portDeparture = nullptr;
  _portArrival = nullptr;
  InfoArrivalePort.Invoke();
}

void OrderController::OnImpossibilityOfMovement() {
  // Measured anew, since the ship has moved since the last search. The order's own ports are left
  // as they are.
  Port* closest = FindClosestPort();
  engine::Log::Info("FIND", this);
  if (!closest) return;
  if (PlayerMoveController* mover = _playerMoveController.Get()) mover->MoveToTarget(closest->GetStoppingPlace());
}
