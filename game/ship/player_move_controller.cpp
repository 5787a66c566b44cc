/*
 * Holds one state that decides who moves the ship. Ports and the fuel tank report through
 * callbacks hooked up in Subscribe while the component is active. The physics step steers or
 * follows a wave, while docking runs on two per-frame subscriptions: first the watch for arrival,
 * then the settling. ChangeMoveStatus ends both, so a new kind of movement should pass through it
 * first. The wave methods set the state around that call in a fixed order, because it does nothing
 * while the ship is carried.
 */
#include "game/ship/player_move_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/rigidbody.h"
#include "engine/rx/observable.h"
#include "engine/rx/routine.h"
#include "engine/core/type_registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/joystick.h"
#include "game/cargo/cargo_container.h"
#include "game/cargo/port.h"
#include "game/ship/camera_controller.h"
#include "game/ship/character_motor.h"
#include "game/ship/fuel.h"
#include "game/ship/joystick_input.h"

#include <fmt/format.h>

#include <algorithm>

ENGINE_REGISTER_COMPONENT(PlayerMoveController)
    .Method("UpdateShip", &PlayerMoveController::UpdateShip)
    .Method("ExitShop", &PlayerMoveController::ExitShop)
    .Method("StopWaveSurfing", &PlayerMoveController::StopWaveSurfing);

void PlayerMoveController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_speedMove", _speedMove);
  v.Field("_portSpeed", _portSpeed);
  v.Field("_speedRotation", _speedRotation);
  v.Field("_evacuationTime", _evacuationTime);
  // The state is shown as two flags, visited through local copies. Only a flag that comes back
  // changed sets the state, so a plain dump leaves Docking and Docked alone, though both show as
  // false and false. When both flags are set, being carried wins.
  bool canMove = IsCanMove(), carried = OnWave();
  v.Field("_isCanMove", canMove);
  v.Field("_oscillating", _oscillating);
  v.Field("_fuelEmpty", _fuelEmpty);
  v.Field("wave", wave);
  v.Field("onWave", carried);
  v.Field("defaultShipY", defaultShipY);
  v.Field("waveOffset", waveOffset);
  if (canMove != IsCanMove() || carried != OnWave())  // set by a file or the inspector
    state = carried ? ShipState::Carried : canMove ? ShipState::Steering : ShipState::Stopped;
}

void PlayerMoveController::OnCreate() {
  _rigidbody = GetComponent<engine::Rigidbody>();
  _motor = GetComponent<CharacterMotor>();
  _fuel = GetComponent<Fuel>();
  _cargoContainer = GetComponent<CargoContainer>();
  _agent = GetComponent<engine::NavAgent>();
  if (engine::NavAgent* agent = _agent.Get()) agent->SetEnabled(false);  // steering owns the ship until a docking
  else engine::Log::Error("PlayerMoveController: no NavAgent on the ship; it cannot dock", this);
  if (JoystickInput* input = JoystickInput::Instance()) _joystick = input->Joystick();
}

void PlayerMoveController::OnActivate() { Subscribe(true); }
void PlayerMoveController::OnDeactivate() {
  Subscribe(false);
  _oscillating = false;  // the rocking routine ends with the object; the next hit may rock again
}

void PlayerMoveController::Subscribe(bool on) {
  // Ports and fuel have separate flags because a ship without Fuel must still hear the ports. The
  // flags also make a repeated call harmless: no handler is added twice.
  if (on != portsHeard_) {
    const engine::Callback<Port&, engine::GameObject&, PortVisit> heard{this, &PlayerMoveController::OnPortVisit};
    if (on) Port::ShipVisit.Add(heard);
    else Port::ShipVisit.Remove(heard);
    portsHeard_ = on;
  }
  Fuel* fuel = _fuel.Get();
  if (!fuel || on == subscribed_) return;
  subscribed_ = on;
  const engine::Callback<bool> status(this, &PlayerMoveController::ChangeMoveStatus);
  const engine::Callback<> empty(this, &PlayerMoveController::OnEmptyFuelTank);
  const engine::Callback<> dry(this, &PlayerMoveController::OnRunDry);
  if (on) {
    fuel->FuelAvailabilityChanged.Subscribe(status);
    fuel->OnEmptyFuelTank.Subscribe(empty);
    fuel->OnRunDry.Subscribe(dry);
  } else {
    fuel->FuelAvailabilityChanged.Unsubscribe(status);
    fuel->OnEmptyFuelTank.Unsubscribe(empty);
    fuel->OnRunDry.Unsubscribe(dry);
  }
}

void PlayerMoveController::OnRunDry() { OscillateShip(kHitIncline); }

// A port receiving this ship takes the steering and docks it at its dock.
void PlayerMoveController::OnPortVisit(Port& port, engine::GameObject& ship, PortVisit what) {
  if (&ship != &gameObject() || what != PortVisit::Docking) return;
  // This must come before MoveToTarget; afterwards it would dispose the new arrival watch and set
  // Stopped. A port without a stoppingPlace leaves the ship stopped here.
  ChangeMoveStatus(false);
  if (engine::Transform* dock = port.stoppingPlace.Get()) MoveToTarget(dock);
}

void PlayerMoveController::OnPhysicsStep() {
  if (state == ShipState::Steering) {
    engine::Vec2 d(0);
    if (JoystickInput::InstanceIsNotNull()) d = JoystickInput::Instance()->Direction();
    // Normalizing a zero vector would divide by zero, so a centred stick skips it. A push of (0.3,
    // 0.4) becomes (0.6, 0.8) and sails along (0.6, 0, 0.8): the screen's y is the world's z.
    if (d != engine::Vec2(0)) d = glm::normalize(d);
    if (CharacterMotor* motor = _motor.Get()) motor->Move(engine::Vec3(d.x, 0, d.y), _speedMove, _speedRotation);
    if (d.x != 0 || d.y != 0) {
      if (Fuel* fuel = _fuel.Get()) fuel->ChangeValueFuel();
    }
    // The fuel step may have switched steering off (a dry tank); the camera still hears this step.
    if (CameraController::InstanceIsNotNull()) CameraController::Instance()->ChangeMovingOffset(glm::length(d));
  }
  if (state == ShipState::Carried) {
    engine::Component* carrier = wave.Get();
    if (!carrier || !carrier->gameObject().ActiveInHierarchy()) StopWaveSurfing();
    else transform().SetPosition(carrier->transform().Position() + waveOffset);
  }
}

void PlayerMoveController::ChangeMoveStatus(bool moveStatus) {
  if (state == ShipState::Carried) return;  // the ride's end gives the stick back
  state = moveStatus ? ShipState::Steering : ShipState::Stopped;
  lerpMovement.Dispose();
  // Disposing the watch runs its Finally, which switches the agent off; otherwise agent and stick
  // would both drive the ship.
  _move.Dispose();
  // Whatever takes the ship over now (the agent, a wave, the player) starts from a ship at rest: a
  // body left with its last velocity would drift against it.
  if (!moveStatus) {
    if (engine::Rigidbody* body = _rigidbody.Get()) body->SetVelocity(engine::Vec3(0));
  }
}

float PlayerMoveController::EvacuationSpeed(float distance) {
  // A zero or negative time gives no usable quotient, so the fixed speed stands in; the error is
  // logged once per component, not at every docking.
  if (_evacuationTime <= 0) {
    if (!warnedEvacuation_) {
      warnedEvacuation_ = true;
      engine::Log::Error(fmt::format("PlayerMoveController: _evacuationTime is {}; it must be positive, "
                                     "dockings use _portSpeed ({})",
                                     _evacuationTime, _portSpeed),
                         this);
    }
    return _portSpeed;
  }
  // With 6 s and a floor of 12, a way of 120 gives 120 / 6 = 20, while a way of 30 gives 5 and is
  // raised to 12.
  return std::max(distance / _evacuationTime, _portSpeed);
}

void PlayerMoveController::MoveToTarget(engine::Transform* target) {
  if (!target) {
    engine::Log::Error("PlayerMoveController: MoveToTarget without a target", this);
    return;
  }
  // The goal is copied now, so a dock that moves later changes only the heading the ship settles
  // into, not the position.
  engine::Vec3 point = target->Position();
  point.y = kDockHeight;
  if (state == ShipState::Carried) return;  // the ride's end cancels a docking anyway
  state = ShipState::Docking;
  if (engine::Rigidbody* body = _rigidbody.Get()) body->SetVelocity(engine::Vec3(0));
  engine::NavAgent* agent = _agent.Get();
  if (agent) {
    agent->SetEnabled(true);
    agent->SetDestination(point);
    if (_fuelEmpty) agent->SetSpeed(EvacuationSpeed(glm::distance(transform().Position(), point)));
  }
  engine::Ref<engine::NavAgent> agentRef = agent;
  engine::Ref<engine::Transform> targetRef = target;
  _move = engine::rx::EveryFrame()
              .TakeUntilDisable(this)
              .Finally([agentRef] {
                if (engine::NavAgent* a = agentRef.Get()) a->SetEnabled(false);
              })
              .Subscribe([this, agentRef, targetRef, point] {
                const float stopping = agentRef ? agentRef->StoppingDistance() : 0.f;
                if (glm::distance(transform().Position(), point) >= stopping) return;
                lerpMovement.Dispose();
                StartSettling(targetRef.Get(), point);
                // Disposed last, because this ends the subscription the code is running in, whose
                // captures are used above. The agent goes off here, leaving the pose to the
                // settling alone.
                _move.Dispose();
              });
}

void PlayerMoveController::StartSettling(engine::Transform* target, engine::Vec3 point) {
  state = ShipState::Docked;
  engine::Ref<engine::Transform> targetRef = target;
  // This does not end by itself: it holds the ship in place until ChangeMoveStatus disposes it or
  // the component is disabled.
  lerpMovement = engine::rx::EveryFrame().TakeUntilDisable(this).Subscribe([this, targetRef, point] {
    // Each frame closes a share of the gap that is left: at 0.02 s it is 0.2, so 1 unit shrinks to
    // 0.8, then 0.64. Frames of 0.1 s or longer are clamped to 1 and land exactly instead of
    // overshooting.
    const float t = std::clamp(engine::Time::DeltaTime() * kSettleRate, 0.f, 1.f);
    engine::Transform& self = transform();
    if (engine::Transform* dock = targetRef.Get()) self.SetRotation(glm::slerp(self.Rotation(), dock->Rotation(), t));
    self.SetPosition(glm::mix(self.Position(), point, t));
    if (engine::Rigidbody* body = _rigidbody.Get()) body->SetVelocity(engine::Vec3(0));
  });
}

void PlayerMoveController::OnEmptyFuelTank() {
  engine::Rigidbody* body = _rigidbody.Get();
  // The body is kinematic only while the listeners run, so forces cannot push it in the meantime.
  if (body) body->SetIsKinematic(true);
  OnImpossibilityOfMovement.Raise();
  if (body) body->SetIsKinematic(false);
  _fuelEmpty = true;
  if (CargoContainer* hold = _cargoContainer.Get()) hold->LoseCargo(true);
}

void PlayerMoveController::UpdateShip() {
  if (Fuel* fuel = _fuel.Get()) fuel->RestoreFuel();
}

namespace {
// The three loops cancel out: for 10 they turn +10, −15 and +5 degrees over 30 frames. Odd values
// balance too, as 5 gives +5, −7 and +2.
engine::Routine Rock(engine::Transform* ship, bool* oscillating, int incline) {
  // Started inside a physics step, the first degree is written over by the body's pose when the step
  // simulates; the swings are counted in steps, so the end puts the roll back to where it began
  // rather than leaving the hull a degree over.
  const float startRoll = ship->LocalEulerAngles().z;
  for (int i = 0; i < incline; ++i) {
    ship->Rotate(engine::Vec3(0, 0, 1));
    co_await engine::NextFrame{};
  }
  for (int i = 0; i < incline + incline / 2; ++i) {
    ship->Rotate(engine::Vec3(0, 0, -1));
    co_await engine::NextFrame{};
  }
  for (int i = 0; i < incline / 2; ++i) {
    ship->Rotate(engine::Vec3(0, 0, 1));
    co_await engine::NextFrame{};
  }
  // Only the roll is put back; the other two angles are read now, so turns made during the rocking
  // survive.
  engine::Vec3 euler = ship->LocalEulerAngles();
  euler.z = startRoll;
  ship->SetLocalEulerAngles(euler);
  *oscillating = false;
}
}  // namespace

void PlayerMoveController::OscillateShip(int incline) {
  if (_oscillating) return;
  _oscillating = true;
  // A routine cut short (the ship switched off mid-rock) must not leave the flag set for good.
  engine::RoutineHandle handle = engine::StartRoutine(this, Rock(&transform(), &_oscillating, incline));
  if (!handle.IsActive()) _oscillating = false;
}

void PlayerMoveController::ExitShop() {
  if (Port::ArrivalPort.HasSubscribers()) Port::ArrivalPort.Invoke(false);
}

void PlayerMoveController::StartWaveSurfing(engine::Component* carrier) {
  if (state == ShipState::Carried || !carrier) return;
  // Called before the state becomes Carried, because from then on it returns at once and a running
  // docking or leftover velocity would stay.
  ChangeMoveStatus(false);
  state = ShipState::Carried;
  wave = carrier;
  defaultShipY = transform().Position().y;
  engine::Tween::Move(transform(), carrier->transform().Position() + waveOffset, 0.2f);
}

void PlayerMoveController::StopWaveSurfing() {
  if (state != ShipState::Carried) return;
  // Carried must be left first, or the ChangeMoveStatus(true) below would return at once and
  // steering would stay off.
  state = ShipState::Stopped;
  wave.Reset();
  engine::Tween::LocalMoveY(transform(), defaultShipY, 1.f);
  ChangeMoveStatus(true);
}
