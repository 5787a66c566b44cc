// Shark: patrols a loop of waypoints and sees through its vision cones (FieldOfView, switched by the
// FoVController on its object). When a cone sees the ship the bite costs cargo and rocks the ship at
// once; the shark then darts at the ship, and on reaching it vanishes (its spawner brings it back two
// seconds later). While it darts it keeps its patrol step too, so its motion is the sum of both.
//
// A shark needs at least one waypoint: one without logs an error naming it and stays idle, cones
// off, rather than reading a waypoint that is not there.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/rx/disposable.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class CargoContainer;
class FoVController;

class Shark : public engine::Component {
 public:
  static constexpr float kLeaveWaypointAt = 3;  // units: the next waypoint is taken below this distance
  static constexpr float kStopAt = 1;           // units: the patrol ends within this (a single waypoint)
  static constexpr float kBiteAt = 2;           // units: the dash ends within this of the ship
  static constexpr int kRockIncline = 10;       // degrees of the ship's rocking after a bite
  static constexpr int kBiteVibrationMs = 80;   // the phone's buzz at a bite

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;  // takes the FoVController of its object

  // Switches the cones on and starts (or resumes) the patrol toward the current waypoint.
  void Init();
  void SetPointsForShark(const std::vector<engine::Ref<engine::Transform>>& targets) { _targets = targets; }
  // A cone has seen the ship: the bite (cargo and rocking) now, then the dash.
  void AttackShip(CargoContainer* container);
  // A tester's hook (a scenario's `call`, like the G key's wave): bites the player's ship now, as
  // if a cone had seen it. Nothing happens without an active ship.
  void BiteShip();

  // Authoring errors leave a shark idle: an error naming it and `why`, no patrol, cones off.
  void StayIdle(const std::string& why);
  bool Idle() const { return idle_; }
  bool Patrolling() const { return _move.IsActive(); }
  bool Attacking() const { return _attack.IsActive(); }
  int TargetIndex() const { return _targetIndex; }

  float moveSpeed = 4;
  float attackMoveSpeed = 12;
  engine::Disposable _move;
  engine::Disposable _attack;
  int32_t _targetIndex = 0;
  std::vector<engine::Ref<engine::Transform>> _targets;
  engine::Ref<FoVController> foVController;
  engine::Action<Shark*> onDisableShark;

 private:
  void Move();
  void MoveAndAttack(engine::GameObject& target);
  void Hide();
  // Moves toward `to` by at most `step` and looks at it (level: a shark swims flat).
  void StepToward(const engine::Vec3& to, float step);

  bool idle_ = false;
};
