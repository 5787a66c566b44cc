// PlayerMoveController: moves the player's ship. In open water every physics step turns the
// joystick's direction into a velocity (full speed however far the stick is pushed; a centred stick
// stops the ship at once) and charges one fuel step while the stick is pushed. At a port the
// navigation agent sails the ship to the dock, where it is eased into the dock's position and heading
// and held until the player leaves. A dry tank stops the ship and raises OnImpossibilityOfMovement,
// on which the order controller sends it to the nearest port. Hits rock the ship; a wave carries it.
//
// States (ShipState): Steering (the stick drives it), Docking (the agent sails it to a dock), Docked
// (it settles into the dock and stays), Carried (a wave holds it), Stopped (nothing moves it). Every
// ChangeMoveStatus ends a docking. While Carried, steering changes and dockings are dropped: the
// ride's end gives the stick back (and used to cancel a docking begun during the ride anyway).
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/rx/disposable.h"

namespace engine {
class NavAgent;
class Rigidbody;
class Transform;
class Joystick;
}  // namespace engine
class CargoContainer;
class CharacterMotor;
class Fuel;
class Port;
enum class PortVisit;

class PlayerMoveController : public engine::Component {
 public:
  static constexpr float kDockHeight = 0.5f;  // the height a docking aims at
  static constexpr float kSettleRate = 10.f;  // share per second of the way into the dock
  static constexpr int kHitIncline = 10;      // the rocking every hit asks for

  engine::Event<PlayerMoveController> OnImpossibilityOfMovement;  // the tank has run dry
  float _speedMove = 450;     // handed to the motor: velocity = _speedMove × the physics step
  float _portSpeed = 12;      // lowest agent speed of a docking once the tank has run dry
  float _speedRotation = 10;  // handed to the motor
  float _evacuationTime = 6;  // s in which a docking after a dry tank should cover its way
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::NavAgent> _agent;
  engine::Ref<CharacterMotor> _motor;
  engine::Ref<engine::Joystick> _joystick;  // the on-screen stick; steering reads JoystickInput, which adds the keys
  engine::Ref<Fuel> _fuel;
  engine::Ref<CargoContainer> _cargoContainer;
  engine::Disposable _move;         // the arrival watch of the current docking
  engine::Disposable lerpMovement;  // the settling into the dock
  enum class ShipState { Steering, Docking, Docked, Carried, Stopped };
  ShipState state = ShipState::Steering;  // files and dumps see "_isCanMove" (Steering) and "onWave" (Carried)
  bool _oscillating = false;
  bool _fuelEmpty = false;              // set once the tank has run dry, for the life of the ship
  engine::Ref<engine::Component> wave;  // the Wave carrying the ship (hazards sit above the ship)
  float defaultShipY = 0;
  engine::Vec3 waveOffset{0, 1.5f, 0};

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnPhysicsStep() override;

  // Docking at `target`: the agent sails to it, then the ship settles into its pose and stays.
  void MoveToTarget(engine::Transform* target);
  // Steering on or off; either way a running docking and settling end.
  void ChangeMoveStatus(bool moveStatus);
  // A full tank (after a delivery).
  void UpdateShip();
  // Rocks the ship: +incline degrees, −1.5 × incline, +incline/2, one degree a frame. Dropped while
  // a rocking runs.
  void OscillateShip(int incline);
  // The ship has left the port: raises Port's ArrivalPort with false.
  void ExitShop();
  // Carried by `carrier` (a Wave) until StopWaveSurfing: steering is off and the ship rides on it.
  void StartWaveSurfing(engine::Component* carrier);
  void StopWaveSurfing();

  bool IsCanMove() const { return state == ShipState::Steering; }
  bool Oscillating() const { return _oscillating; }
  bool FuelEmpty() const { return _fuelEmpty; }
  bool OnWave() const { return state == ShipState::Carried; }
  bool Docking() const { return _move.IsActive(); }
  bool Settling() const { return lerpMovement.IsActive(); }

 private:
  void OnEmptyFuelTank();
  void StartSettling(engine::Transform* target, engine::Vec3 point);
  void Subscribe(bool on);
  void OnRunDry();
  void OnPortVisit(Port& port, engine::GameObject& ship, PortVisit what);
  float EvacuationSpeed(float distance);

  bool subscribed_ = false;
  bool portsHeard_ = false;
  bool warnedEvacuation_ = false;
};
