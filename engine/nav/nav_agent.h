// NavAgent: moves its object over the navigation mesh of its agent type towards a destination,
// around obstacles, once a frame (after the frame's routines and per-frame observables).
//
// - Switched on (enabled and active) it snaps to the nearest place on the mesh at once (or at the
//   bake, if the mesh is not baked yet) and goes on towards its destination, if it has one.
//   Switched off it stops where it is and leaves its transform alone; the destination is kept.
// - A destination off the mesh, or one that cannot be reached, takes it to the nearest place it can
//   reach (PathStatus() Partial when unreachable). Destination() still reads as asked.
// - It speeds up, turns and slows down at `acceleration`. With autoBraking it brakes so as to come to
//   rest on the end of its path; once that end lies within `stoppingDistance` it has arrived: it stops
//   steering and slows to a halt (never past the end), so it rests within the stopping distance.
// - It turns its object towards where it moves at `angularSpeed` (updateRotation).
// - The object's height is the mesh's plus `baseOffset`. While on, the agent owns its object's
//   position: a move from outside (a rigid body's leftover velocity, a push) is undone at its next
//   update, so a body and an agent on one object do not fight; Warp moves it. Switch the agent off
//   to move the object by other means (a tween, a settling into a dock).
// - With no mesh (nothing walkable, or not baked yet) it stays where it is.
// Units: units, seconds, degrees. Negative or non-numeric settings are read as 0 with a warning that
// names the object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"

#include <string>
#include <vector>

namespace engine {

class NavWorld;

class NavAgent : public Component {
 public:
  NavAgent() = default;
  ~NavAgent() override;

  // agentType, speed, angularSpeed, acceleration, stoppingDistance, autoBraking, baseOffset, updateRotation
  void Visit(FieldVisitor& v) override;

  const std::string& AgentType() const { return agentType_; }  // which surfaces' mesh it walks; "" default
  void SetAgentType(std::string type);
  float Speed() const { return speed_; }  // units/s; 3.5
  void SetSpeed(float speed) { speed_ = speed; }
  float AngularSpeed() const { return angularSpeed_; }  // degrees/s; 120
  void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
  float Acceleration() const { return acceleration_; }  // units/s²; 8
  void SetAcceleration(float a) { acceleration_ = a; }
  float StoppingDistance() const { return stoppingDistance_; }  // units; 0
  void SetStoppingDistance(float d) { stoppingDistance_ = d; }
  bool AutoBraking() const { return autoBraking_; }  // true
  void SetAutoBraking(bool brake) { autoBraking_ = brake; }
  float BaseOffset() const { return baseOffset_; }  // units above the mesh; 0
  void SetBaseOffset(float offset) { baseOffset_ = offset; }
  bool UpdateRotation() const { return updateRotation_; }  // true
  void SetUpdateRotation(bool update) { updateRotation_ = update; }

  // Where it is asked to go; an agent with no destination reads its own position.
  Vec3 Destination() const;
  // Asks it to go to `target`; plans at once when it is on a mesh. False (nothing changes) when
  // `target` is not a finite point.
  bool SetDestination(const Vec3& target);
  bool HasDestination() const { return hasDestination_; }
  // Forgets the destination and the path; the agent slows to a stop.
  void ResetPath();
  // Puts the agent at the place on the mesh nearest `position` at once; false when there is no mesh.
  bool Warp(const Vec3& position);

  bool IsOnNavMesh() const;  // switched on and placed on a mesh
  bool HasPath() const;      // a path to its destination is being followed (or was, and it arrived)
  bool PathPending() const;  // a destination waits for the mesh (or for the agent to be switched on)
  NavPathStatus PathStatus() const;
  // Units left along the path to its end; 0 with no destination, infinity while unknown.
  float RemainingDistance() const;
  Vec3 PathEnd() const;                   // where the path ends (the destination's nearest reachable place)
  std::vector<Vec3> PathCorners() const;  // from the agent's place to the end
  Vec3 Velocity() const;                  // units/s, as of the last update; zero when off

  // Settings as the agent uses them: negatives and NaN read as 0 (warned once per value).
  float UsedSpeed() const;
  float UsedAcceleration() const;
  float UsedAngularSpeed() const;
  float UsedStoppingDistance() const;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  friend class NavWorld;
  float Checked(float value, const char* name) const;

  std::string agentType_;
  float speed_ = 3.5f;
  float angularSpeed_ = 120.f;
  float acceleration_ = 8.f;
  float stoppingDistance_ = 0.f;
  bool autoBraking_ = true;
  float baseOffset_ = 0.f;
  bool updateRotation_ = true;

  // Kept while switched off.
  Vec3 destination_{0};
  bool hasDestination_ = false;

  // The world's handle: slot + 1 (0 = none) and the slot's generation; a stale one reads as none.
  NavWorld* world_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t slotGeneration_ = 0;
  mutable std::vector<std::pair<std::string, float>> warned_;
};

}  // namespace engine
