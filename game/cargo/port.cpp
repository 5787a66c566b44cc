/*
 * Keeps a port's stack matched to the ship's hold and reports the ship's visits. OnCreate finds
 * the hold and builds the first stack; later rebuilds come from the hold's events, a dry tank or a
 * direct call, and all end in the factory's CreateNewCargoes. The trigger handlers pass each
 * collider through ShipOf and raise ShipVisit for the ship alone. The hold's capacity is asked for
 * at each rebuild, so the port stores no copy of it.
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
  if (CargoContainer* hold = gameObject().GetScene()->FindFirst<CargoContainer>()) ship = &hold->gameObject();
  else engine::Log::Error("Port: no ship (CargoContainer) in the scene; the stack stays empty", this);
  // Rows of 2, 5 rows to a layer, so 10 boxes a layer. The hold must be set before the first fill,
  // because GetAmountCargoes reads it and answers 0 without one.
  cargoesFactory = std::make_unique<CargoesFactory>(this, 5, 2);
  cargoContainer = ship ? ship->GetComponent<CargoContainer>() : nullptr;
  cargoesFactory->CreateNewCargoes();
}

// The flag makes repeated calls harmless, so no handler is added twice. The hold has to be known
// when this switches on: without it only the tank event is joined, and the flag turns away a
// second attempt.
void Port::Subscribe(bool on) {
  if (on == subscribed_) return;
  CargoContainer* hold = cargoContainer.Get();
  const engine::Callback<> lose{this, &Port::CargoLose};
  const engine::Callback<> grow{this, &Port::AddCargo};
  const engine::Callback<engine::GameObject&> dry{this, &Port::OnTankEmpty};
  if (on) {
    ShipTankEmpty.Add(dry);
    if (hold) {
      hold->CragoLose.Subscribe(lose);
      hold->OnChangeMaxCountCargo.Subscribe(grow);
    }
  } else {
    ShipTankEmpty.Remove(dry);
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

// The event is shared by all ports and carries the emptied object, so a tank other than this
// port's ship is ignored. With no ship set, the comparison never matches.
void Port::OnTankEmpty(engine::GameObject& emptied) {
  if (&emptied == ship.Get()) CargoLose();
}

void Port::AddCargo() {
  if (CanHaveCargoes) FillPortWithCargo();
}

// A collider counts as the ship only when its own object carries the hold; anything else also
// resets _player to null.
engine::GameObject* Port::ShipOf(engine::Collider& other) {
  engine::GameObject* found = other.gameObject().GetComponent<CargoContainer>() ? &other.gameObject() : nullptr;
  _player = found;
  return found;
}

bool Port::CheckPlayerAvailability(engine::Collider& other) {
  engine::GameObject* visitor = ShipOf(other);
  if (!visitor) return false;
  ShipVisit.Invoke(*this, *visitor, PortVisit::Served);
  OnArrivalAtPort.Raise(this);
  return true;
}

void Port::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* visitor = ShipOf(other);
  if (!visitor) return;
  ShipVisit.Invoke(*this, *visitor, PortVisit::Entered);
  CheckPlayerAvailability(other);
  // The reception docks at the dock itself; a port without one is a content error, and the ship
  // then waits where it is for the leave-port button.
  if (!stoppingPlace) engine::Log::Error("Port: no stoppingPlace to dock at", this);
  // Docking comes after Served, so listeners to the arrival have already run. It is raised even
  // without a dock.
  ShipVisit.Invoke(*this, *visitor, PortVisit::Docking);
}

void Port::OnTriggerStay(engine::Collider& other) {
  if (!ShipOf(other)) return;
  const CargoContainer* hold = cargoContainer.Get();
  // NotEmpty is true only in the Loaded state, so a ship still loading is served again on each
  // step too, and this stops once the load has ended with boxes aboard.
  if (hold && !hold->NotEmpty()) CheckPlayerAvailability(other);
}

void Port::OnTriggerLeave(engine::Collider& other) {
  if (engine::GameObject* visitor = ShipOf(other)) ShipVisit.Invoke(*this, *visitor, PortVisit::Left);
}
