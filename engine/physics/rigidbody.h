// Rigidbody: makes its object's colliders (those on the same object, triggers and meshes excepted) one
// simulated body. The transform follows the simulation after every physics step; moving the
// transform from outside teleports the body (keeping its velocity).
//
// Kinematic bodies are moved, not simulated: by their transform (a teleport) or by MovePosition /
// MoveRotation (a move within the next step, which pushes simulated bodies). Settings are applied at
// the next step, so a body made kinematic and back within one call goes on as before.
//
// The centre of mass is the object's origin. Units: mass in kg, velocity in units per second,
// angular velocity in degrees per second about the world axes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class PhysicsWorld;

// Frozen axes (world axes), combinable.
enum RigidbodyConstraints : int {
  kFreezeNone = 0,
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezePosition = 14,
  kFreezeRotation = 112,
  kFreezeAll = 126,
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  static constexpr float kMinMass = 1e-3f;  // kg; smaller or negative masses are clamped with a warning

  Rigidbody() = default;
  ~Rigidbody() override;

  void Visit(FieldVisitor& v) override;  // mass, drag, angularDrag, useGravity, isKinematic, constraints

  float Mass() const { return mass_; }
  void SetMass(float mass) { mass_ = mass; }
  float Drag() const { return drag_; }  // linear damping, 1/s (0 = none)
  void SetDrag(float drag) { drag_ = drag; }
  float AngularDrag() const { return angularDrag_; }  // 0.05 by default
  void SetAngularDrag(float drag) { angularDrag_ = drag; }
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use) { useGravity_ = use; }
  bool IsKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic) { isKinematic_ = kinematic; }
  int Constraints() const { return constraints_; }  // RigidbodyConstraints flags
  void SetConstraints(int flags) { constraints_ = flags; }
  bool FreezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
  void SetFreezeRotation(bool freeze);

  Vec3 Velocity() const;
  void SetVelocity(const Vec3& v);                        // frozen position axes keep 0
  Vec3 AngularVelocity() const;                           // degrees per second
  void SetAngularVelocity(const Vec3& degreesPerSecond);  // frozen rotation axes keep 0

  // The body's pose as the simulation has it (the transform's when it is not in the world).
  Vec3 Position() const;
  Quat Rotation() const;
  // Moves within the next physics step: kinematic bodies sweep there (pushing simulated ones),
  // simulated bodies are placed there keeping their velocity. Outside the world: sets the transform.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  // Forces act during the next step and are then cleared. Ignored by kinematic bodies.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);  // N·m about world axes

  bool IsSleeping() const;
  void WakeUp();
  bool InWorld() const;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1.f;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  int constraints_ = kFreezeNone;

  // Kept while the body is out of the world, handed to it when it joins.
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
  // Pending moves for the next step.
  bool hasMovePosition_ = false, hasMoveRotation_ = false;
  Vec3 movePosition_{0};
  Quat moveRotation_{1, 0, 0, 0};

  PhysicsWorld* world_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t slotGeneration_ = 0;
  mutable float warnedMass_ = 1.f;
};

}  // namespace engine
