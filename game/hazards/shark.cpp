/*
 * Moves a shark with two per-frame streams, the patrol in _move and the dash in _attack, which
 * both write the transform through StepToward. Init starts the patrol if a living waypoint exists;
 * AttackShip applies the bite and starts the dash without stopping the patrol. Hide invokes
 * onDisableShark and then deactivates the object, which ends both streams, so a returning shark
 * needs a new Init call. _targetIndex outlives that pause.
 */
#include "game/hazards/shark.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/rx/observable.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/cargo/cargo_container.h"
#include "game/hazards/fov_controller.h"
#include "game/ship/player_move_controller.h"

#include <algorithm>

using namespace engine;

ENGINE_REGISTER_COMPONENT(Shark).Method("BiteShip", &Shark::BiteShip);

void Shark::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("moveSpeed", moveSpeed);
  v.Field("attackMoveSpeed", attackMoveSpeed);
  v.Field("_targetIndex", _targetIndex);
  v.Field("_targets", _targets);
  v.Field("foVController", foVController);
}

void Shark::OnCreate() {
  if (FoVController* c = GetComponent<FoVController>()) foVController = c;
}

void Shark::Init() {
  bool anyWaypoint = std::any_of(_targets.begin(), _targets.end(), [](const Ref<Transform>& t) { return t.IsAlive(); });
  if (!anyWaypoint) {
    StayIdle("has no waypoints to patrol");
    return;
  }
  idle_ = false;
  if (foVController) foVController->FovEnable();
  Move();
}

// The error is logged only on the change to idle, so repeated calls stay quiet, yet streams and
// cones are switched off each time. Init clears the flag once it finds a living waypoint.
void Shark::StayIdle(const std::string& why) {
  if (!idle_) Log::Error(fmt::format("Shark '{}' {}; it stays idle with its cones off", gameObject().Path(), why), this);
  idle_ = true;
  _move.Dispose();
  _attack.Dispose();
  if (foVController) foVController->DisableFov();
}

void Shark::StepToward(const Vec3& to, float step) {
  Transform& t = transform();
  Vec3 p = t.Position();
  Vec3 d = to - p;
  float dist = glm::length(d);
  // A step that would reach or pass the target lands exactly on it, so there is no overshoot; at
  // distance 10 with step 0.2 the shark covers 0.02 of the offset.
  t.SetPosition(dist <= step || dist <= 0 ? to : p + d * (step / dist));
  Vec3 look = to - t.Position();
  look.y = 0;
  if (glm::dot(look, look) > 1e-8f) t.LookAt(t.Position() + look);
}

void Shark::Move() {
  _move.Dispose();
  // A waypoint destroyed since (or never set) is passed over; with none left the patrol ends.
  auto current = [this]() -> Transform* {
    int32_t n = static_cast<int32_t>(_targets.size());
    if (n == 0) return nullptr;
    _targetIndex = std::clamp<int32_t>(_targetIndex, 0, n - 1);
    // At most n tries, so a list of dead waypoints ends the search; the skip is stored in
    // _targetIndex and need not be repeated next frame.
    for (int32_t tries = 0; tries < n; ++tries) {
      if (Transform* w = _targets[static_cast<size_t>(_targetIndex)].Get()) return w;
      _targetIndex = (_targetIndex + 1) % n;
    }
    return nullptr;
  };
  auto advance = [this] { _targetIndex = (_targetIndex + 1) % static_cast<int32_t>(_targets.size()); };
  _move = rx::EveryFrame()
              .TakeUntilDisable(this)
              .TakeWhile([this, current] {
                Transform* w = current();
                // With one waypoint, advance maps index 0 back to 0, so the shark closes in until
                // this limit ends the patrol; with more, the index usually moves on at 3 units,
                // before the limit is met.
                return w && glm::distance(transform().Position(), w->Position()) > kStopAt;
              })
              .Subscribe([this, current, advance] {
                Transform* w = current();
                if (!w) return;
                StepToward(w->Position(), moveSpeed * Time::DeltaTime());
                if (glm::distance(transform().Position(), w->Position()) < kLeaveWaypointAt) advance();
              });
}

void Shark::AttackShip(CargoContainer* container) {
  if (!container) return;
  GameObject& ship = container->gameObject();
  MoveAndAttack(ship);
  Audio::Play("Shark");
  Audio::Vibrate(kBiteVibrationMs);
  container->LoseCargo(false);
  if (PlayerMoveController* mover = ship.GetComponent<PlayerMoveController>()) mover->OscillateShip(kRockIncline);
}

void Shark::BiteShip() {
  Scene* scene = gameObject().GetScene();
  if (CargoContainer* hold = scene ? scene->FindFirst<CargoContainer>() : nullptr) AttackShip(hold);
}

void Shark::MoveAndAttack(GameObject& target) {
  _attack.Dispose();
  Ref<GameObject> ship = &target;
  // The filter does the moving and the subscriber is empty. Returning false does not end the
  // stream; Hide does, by disabling the object.
  _attack = rx::EveryFrame()
                .TakeUntilDisable(this)
                .Where([this, ship] {
                  // A ship that is gone (a level ending) leaves nothing to reach: the shark vanishes.
                  if (!ship.IsAlive()) {
                    Hide();
                    return false;
                  }
                  Vec3 to = ship->transform().Position();
                  StepToward(to, attackMoveSpeed * Time::DeltaTime());
                  if (glm::distance(transform().Position(), to) > kBiteAt) return true;
                  Hide();
                  return false;
                })
                .Subscribe();
}

void Shark::Hide() {
  onDisableShark.Invoke(this);
  gameObject().SetActive(false);
}
