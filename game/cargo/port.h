// Port: a harbour on a level layout. Its quay shows a stack of boxes as large as the ship's hold;
// its trigger volume around the dock receives the ship: the tank is refilled, the order controller
// hears of the arrival, the ship is docked and the camera flies to the port's pose. The port calls
// none of them: it raises ShipVisit and the tank, the steering and the camera, which sit above the
// cargo in the game's layers, subscribe. The ship is the object that carries the hold. The object
// that carries this component carries the trigger volume too.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/field_visitor.h"
#include "engine/serialize/scene_file.h"
#include "game/cargo/cargoes_factory.h"
#include "game/levels/level_controller.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Collider;
class GameObject;
class Transform;
}  // namespace engine
class Cargo;
class CargoContainer;

// What a port does with the ship, in this order on its entry: Entered, Served (also every step it
// lies in port with an empty hold), Docking; Left when it goes out of the trigger.
enum class PortVisit { Entered, Served, Docking, Left };

class Port : public engine::Component, public CargoStack {
 public:
  engine::Event<Port, Port*> OnArrivalAtPort;  // the ship was received here (enter, and every step it lies here empty)
  // Raised with false when the ship leaves a port (by the leave-port button); shared by every port.
  // The layout's root listens to it, so the event itself lives with the level's data.
  static inline engine::Action<bool>& ArrivalPort = LevelController::arrivalPort;
  // The ship at one of the ports (see PortVisit); shared by every port.
  static inline engine::Action<Port&, engine::GameObject&, PortVisit> ShipVisit;
  // Raised by the ship's tank when it has run dry: the ship's ports rebuild their stacks.
  static inline engine::Action<engine::GameObject&> ShipTankEmpty;
  std::vector<engine::Ref<Cargo>> Cargoes;  // the boxes standing in the stack, in creation order
  bool CanHaveCargoes = true;               // a change of hold capacity rebuilds this stack
  engine::AssetRef<engine::Template> cargoTemplate;
  engine::Ref<engine::Transform> pointForSpawnCargo;    // origin and axes of the stack
  engine::Ref<engine::Transform> stoppingPlace;         // the dock
  engine::Ref<engine::Transform> CameraPoint;           // the camera's pose while the ship is here
  engine::Ref<engine::Transform> pointGiveCargoInPort;  // where unloaded boxes fly
  std::string nameKey;                                  // language key of the port's name ("port.coral_cove")
  engine::Ref<engine::GameObject> ship;
  engine::Ref<CargoContainer> cargoContainer;
  std::unique_ptr<CargoesFactory> cargoesFactory;
  engine::Ref<engine::GameObject> _player;  // the ship of the collider last tested by the trigger handlers

  Port();
  ~Port() override;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerLeave(engine::Collider& other) override;

  int GetAmountCargoes() const override;  // the hold's capacity
  engine::Transform* GetPointForSpawnCargo() const override { return pointForSpawnCargo.Get(); }
  std::vector<engine::Ref<Cargo>>& StackBoxes() override { return Cargoes; }
  engine::Transform* PointGiveCargoInPort() const { return pointGiveCargoInPort.Get(); }
  engine::Transform* GetStoppingPlace() const;     // the dock, or the port itself without one
  const Cargo* GetCargoTemplate() const override;  // the template's box; null without a template
  bool HavePlaceForCargo() const { return static_cast<int>(Cargoes.size()) < GetAmountCargoes(); }
  // What the mission label shows: the name key, or the object's name when the port has none.
  std::string NameKey() const;

  // Rebuilds the stack (after the boxes taken from here were delivered).
  void FillPortWithCargo();
  // Rebuilds the stack whatever CanHaveCargoes says (the whole cargo was lost somewhere).
  void CargoLose();

 private:
  void AddCargo();  // a capacity upgrade: rebuilds only when CanHaveCargoes
  // Serves the ship when `other` is it (ShipVisit Served, then OnArrivalAtPort); false for anything else.
  bool CheckPlayerAvailability(engine::Collider& other);
  engine::GameObject* ShipOf(engine::Collider& other);
  void OnTankEmpty(engine::GameObject& emptied);
  void Subscribe(bool on);

  bool subscribed_ = false;
};
