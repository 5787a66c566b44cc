/*
 * Receives the ship through the trigger handlers and keeps the quay's stack in step with the hold.
 * The hold is the shared measure: its capacity sets how many boxes the factory places, and whether
 * it has cargo decides if a ship lying here is received again. Receptions run through
 * CheckPlayerAvailability, which refuels the ship and raises OnArrivalAtPort. Lost cargo, a dry
 * tank, a capacity upgrade and the order code after a delivery lead to a rebuilt stack.
 */
#include "game/cargo/port.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/core/type_registry.h"
#include "game/cargo/cargo.h"
#include "game/cargo/cargo_container.h"
#include "game/cargo/cargoes_factory.h"
#include "game/ship/camera_controller.h"
#include "game/ship/fuel.h"
#include "game/ship/player_move_controller.h"

ENGINE_REGISTER_COMPONENT(Port).Method("FillPortWithCargo", &Port::FillPortWithCargo).Method("CargoLose", &Port::CargoLose);

Port::Port() = default;
Port::~Port() = default;

void Port::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("Cargoes", Cargoes);
  v.Field("CanHaveCargoes", CanHaveCargoes);
  v.Field("cargoTemplate", cargoTemplate);
  v.Field("pointForSpawnCargo", pointForSpawnCargo);
  v.Field("stoppingPlace", stoppingPlace);
  v.Field("CameraPoint", CameraPoint);
  v.Field("pointGiveCargoInPort", pointGiveCargoInPort);
  v.Field("nameKey", nameKey);
  v.Field("ship", ship);
  v.Field("cargoContainer", cargoContainer);
  v.Field("_player", _player);
}

void Port::OnCreate() {
  if (PlayerMoveController* mover = gameObject().GetScene()->FindFirst<PlayerMoveController>()) ship = &mover->gameObject();
  else engine::Log::Error("Port: no ship (PlayerMoveController) in the scene; the stack stays empty", this);
  cargoesFactory = std::make_unique<CargoesFactory>(this, 5, 2);
  // The hold must be known before the first fill, because GetAmountCargoes reads it; without one
  // the capacity is 0 and the stack stays empty.
  cargoContainer = ship ? ship->GetComponent<CargoContainer>() : nullptr;
  cargoesFactory->CreateNewCargoes();
}

void Port::Subscribe(bool on) {
  if (on == subscribed_) return;
  Fuel* fuel = ship ? ship->GetComponent<Fuel>() : nullptr;
  CargoContainer* hold = cargoContainer.Get();
  const engine::Callback<> lose{this, &Port::CargoLose};
  const engine::Callback<> grow{this, &Port::AddCargo};
  if (on) {
    if (fuel) fuel->OnEmptyFuelTank.Subscribe(lose);
    if (hold) {
      hold->CragoLose.Subscribe(lose);
      hold->OnChangeMaxCountCargo.Subscribe(grow);
    }
  } else {
    if (fuel) fuel->OnEmptyFuelTank.Unsubscribe(lose);
    if (hold) {
      hold->CragoLose.Unsubscribe(lose);
      hold->OnChangeMaxCountCargo.Unsubscribe(grow);
    }
  }
  subscribed_ = on;
}

void Port::OnActivate() { Subscribe(true); }
void Port::OnDeactivate() { Subscribe(false); }

int Port::GetAmountCargoes() const {
  const CargoContainer* hold = cargoContainer.Get();
  return hold ? hold->GetMaxAmountCargo() : 0;
}

engine::Transform* Port::GetStoppingPlace() const {
  if (engine::Transform* dock = stoppingPlace.Get()) return dock;
  return &transform();
}

const Cargo* Port::GetCargoTemplate() const {
  const engine::GameObject* root = cargoTemplate ? cargoTemplate->Root() : nullptr;
  return root ? root->GetComponent<Cargo>() : nullptr;
}

std::string Port::NameKey() const { return nameKey.empty() ? gameObject().Name() : nameKey; }

void Port::FillPortWithCargo() {
  if (cargoesFactory) cargoesFactory->CreateNewCargoes();
}

void Port::CargoLose() { FillPortWithCargo(); }

void Port::AddCargo() {
  // A port whose boxes are under way has the flag off and skips the upgrade; the refill after the
  // delivery then uses the larger capacity.
  if (CanHaveCargoes) FillPortWithCargo();
}

PlayerMoveController* Port::ShipOf(engine::Collider& other) {
  PlayerMoveController* mover = other.gameObject().GetComponent<PlayerMoveController>();
  // Overwritten by each collider tested, so anything other than the ship sets it back to null.
  _player = mover;
  return mover;
}

bool Port::CheckPlayerAvailability(engine::Collider& other) {
  PlayerMoveController* mover = ShipOf(other);
  if (!mover) return false;
  Fuel* fuel = mover->GetComponent<Fuel>();
  if (fuel) fuel->RestoreFuel();
  // Listeners run after the refill but before the fuel is told that the ship is in port.
  OnArrivalAtPort.Raise(this);
  if (fuel) fuel->SetOnPort(true);
  return true;
}

void Port::OnTriggerEnter(engine::Collider& other) {
  PlayerMoveController* mover = ShipOf(other);
  if (!mover) return;
  if (Fuel* fuel = mover->GetComponent<Fuel>()) fuel->SetFuelPanel(nullptr);
  CheckPlayerAvailability(other);
  mover->ChangeMoveStatus(false);
  // The reception docks at the dock itself; a port without one is a content error, and the ship
  // then waits where it is for the leave-port button.
  if (engine::Transform* dock = stoppingPlace.Get()) mover->MoveToTarget(dock);
  else engine::Log::Error("Port: no stoppingPlace to dock at", this);
  if (CameraController* camera = CameraController::Instance()) {
    camera->SetTarget(CameraPoint.Get());
    camera->SetPort(true);
  }
}

void Port::OnTriggerStay(engine::Collider& other) {
  if (!ShipOf(other)) return;
  const CargoContainer* hold = cargoContainer.Get();
  // A ship with cargo is received only on entry. An empty one is received again on every step, so
  // a ship that loses its cargo while lying here can start a new order without leaving. During a
  // load the hold still reads as empty, and OrderController drops those reports.
  if (hold && !hold->NotEmpty()) CheckPlayerAvailability(other);
}

void Port::OnTriggerLeave(engine::Collider& other) {
  PlayerMoveController* mover = ShipOf(other);
  if (!mover) return;
  // Takes back the SetOnPort(true) given by the reception.
  if (Fuel* fuel = mover->GetComponent<Fuel>()) fuel->SetOnPort(false);
}
