/*
 * Holds one body's settings, velocities and pending moves, and forwards them to the Bullet body
 * that PhysicsWorld keeps for it. Activation joins the world of the object's scene; deactivation
 * and destruction leave it through world_. The accessors look the Bullet body up on each call and
 * fall back to the stored fields or the transform when there is none. Velocities reach Bullet at
 * once, while MovePosition and MoveRotation only record a target.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_detail;

ENGINE_REGISTER_COMPONENT(Rigidbody);

Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("mass", mass_);
  v.Field("drag", drag_);
  v.Field("angularDrag", angularDrag_);
  v.Field("useGravity", useGravity_);
  v.Field("isKinematic", isKinematic_);
  v.Field("constraints", constraints_);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  // Only the three rotation bits change: with 2 set, freezing gives 2 | 112 = 114 and releasing
  // gives 114 & ~112 = 2. Releasing also clears an axis that was frozen on its own before.
  constraints_ = freeze ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation);
}

void Rigidbody::OnActivate() {
  // Without a scene no world is joined: velocities are then only stored, and moves go straight to
  // the transform.
  if (Scene* s = gameObject().GetScene()) s->System<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDeactivate() {
  if (world_) world_->RemoveBody(*this);
}

// Slot 0 counts as being outside the world, even when world_ is set.
bool Rigidbody::InWorld() const { return world_ != nullptr && slot_ != 0; }

Vec3 Rigidbody::Velocity() const {
  btRigidBody* b = world_ ? world_->BodyOf(*this) : nullptr;
  return b ? Gl(b->getLinearVelocity()) : velocity_;
}

namespace {
// What the frozen axes leave of a velocity: Bullet holds them only against forces, not against a
// velocity set from outside.
Vec3 Unfrozen(const Vec3& v, int flags, int x, int y, int z) {
  // The caller passes the bits to test, so this serves both position and rotation axes. With flags
  // 10 and bits 2, 4, 8, (5, 3, 1) becomes (0, 3, 0).
  return Vec3((flags & x) ? 0.f : v.x, (flags & y) ? 0.f : v.y, (flags & z) ? 0.f : v.z);
}
}  // namespace

void Rigidbody::SetVelocity(const Vec3& velocity) {
  const Vec3 v = Unfrozen(velocity, constraints_, kFreezePositionX, kFreezePositionY, kFreezePositionZ);
  velocity_ = v;
  if (btRigidBody* b = world_ ? world_->BodyOf(*this) : nullptr) {
    b->setLinearVelocity(Bt(v));
    // Bullet does not move a sleeping body, so the new velocity would lie idle without this.
    b->activate(true);
  }
}

Vec3 Rigidbody::AngularVelocity() const {
  btRigidBody* b = world_ ? world_->BodyOf(*this) : nullptr;
  return b ? glm::degrees(Gl(b->getAngularVelocity())) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& degreesPerSecond) {
  const Vec3 w = Unfrozen(degreesPerSecond, constraints_, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ);
  angularVelocity_ = w;
  if (btRigidBody* b = world_ ? world_->BodyOf(*this) : nullptr) {
    // The stored copy stays in degrees; only Bullet's is in radians, so 180 is passed as about
    // 3.14.
    b->setAngularVelocity(Bt(glm::radians(w)));
    b->activate(true);
  }
}

Vec3 Rigidbody::Position() const {
  // A pending target is reported as if reached, so moving twice by Position() + 1 before a step
  // adds up to 2.
  if (hasMovePosition_) return movePosition_;
  btRigidBody* b = world_ ? world_->BodyOf(*this) : nullptr;
  return b ? Gl(b->getWorldTransform().getOrigin()) : transform().Position();
}

Quat Rigidbody::Rotation() const {
  if (hasMoveRotation_) return moveRotation_;
  btRigidBody* b = world_ ? world_->BodyOf(*this) : nullptr;
  return b ? Gl(b->getWorldTransform().getRotation()) : transform().Rotation();
}

void Rigidbody::MovePosition(const Vec3& position) {
  if (!InWorld()) {
    transform().SetPosition(position);
    return;
  }
  // A second call before the step replaces the target.
  movePosition_ = position;
  hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  if (!InWorld()) {
    transform().SetRotation(rotation);
    return;
  }
  moveRotation_ = rotation;
  hasMoveRotation_ = true;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  btRigidBody* b = world_ ? world_->BodyOf(*this) : nullptr;
  if (!b || isKinematic_) return;
  // Taken from Bullet because mass_ may hold a setting not applied yet. The floor avoids dividing
  // by an inverse mass of zero.
  float mass = 1.f / std::max(b->getInvMass(), 1e-12f);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(Bt(force)); break;
    // Bullet divides by the mass again: an acceleration of 3 on 2 kg becomes a force of 6.
    case ForceMode::Acceleration: b->applyCentralForce(Bt(force * mass)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(Bt(force)); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(Bt(force * mass)); break;
  }
  b->activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  btRigidBody* b = world_ ? world_->BodyOf(*this) : nullptr;
  if (!b || isKinematic_) return;
  switch (mode) {
    case ForceMode::Force: b->applyTorque(Bt(torque)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(Bt(torque)); break;
    // Per unit of inertia: the change the caller asked for, whatever the body's shape.
    case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * Bt(torque)); break;
    // With an inertia of 4, a change of 2 needs an impulse of 8. The change is in radians per
    // second, as nothing is converted here.
    case ForceMode::VelocityChange: b->applyTorqueImpulse(b->getInvInertiaTensorWorld().inverse() * Bt(torque)); break;
  }
  b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = world_ ? world_->BodyOf(*this) : nullptr;
  // A body that is only about to fall asleep still counts as awake.
  return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = world_ ? world_->BodyOf(*this) : nullptr) b->activate(true);
}

}  // namespace engine
