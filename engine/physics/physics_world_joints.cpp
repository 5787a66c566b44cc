// The physics world's joints: building a joint's Bullet constraint once both bodies are in the world,
// and taking it out before either body leaves the world or is destroyed.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include <fmt/format.h>

#include <cmath>

namespace engine {

using namespace physics_detail;

namespace {

constexpr int kJointSolverIterations = 20;

bool InBulletWorld(const btRigidBody* b) { return b && b->getBroadphaseHandle() != nullptr; }

// The rotation that takes `from` onto the unit vector `to`.
Quat FromTo(const Vec3& from, const Vec3& to) {
  float d = glm::dot(from, to);
  if (d > 0.99999f) return Quat(1, 0, 0, 0);
  if (d < -0.99999f) {
    Vec3 side = std::abs(from.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(glm::cross(from, side)));
  }
  Vec3 c = glm::cross(from, to);
  return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

}  // namespace

JointEntry* PhysicsWorld::Impl::JointSlot(const Joint& j) const {
  return j.slot_ == 0 ? nullptr : const_cast<JointEntry*>(joints.Get(j.slot_ - 1, j.slotGeneration_));
}

void PhysicsWorld::AddJoint(Joint& j) {
  if (impl_->JointSlot(j)) return;
  Impl& m = *impl_;
  const uint32_t slot = m.joints.Acquire();
  JointEntry& e = m.joints[slot];
  e.slot = slot;
  e.joint = &j;
  j.world_ = this;
  j.slot_ = slot + 1;
  j.slotGeneration_ = m.joints.Generation(slot);
  m.pending = true;
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  Impl& m = *impl_;
  JointEntry* e = m.JointSlot(j);
  j.world_ = nullptr;
  j.slot_ = 0;
  if (!e) return;
  m.DestroyConstraint(*e);
  m.joints.Release(e->slot);
}

int PhysicsWorld::JointConstraintCount() const { return impl_->world.getNumConstraints(); }

void PhysicsWorld::Impl::DestroyConstraint(JointEntry& j) {
  if (j.inWorld) world.removeConstraint(j.constraint.get());
  j.inWorld = false;
  j.constraint.reset();
  j.a = j.b = nullptr;
  pending = true;  // rebuilt at the next sync if both bodies are there
}

void PhysicsWorld::Impl::SuspendJointsOf(btRigidBody* body) {
  joints.ForEach([&](uint32_t, JointEntry& j) {
    if (j.inWorld && (j.a == body || j.b == body)) {
      world.removeConstraint(j.constraint.get());
      j.inWorld = false;
    }
  });
}

void PhysicsWorld::Impl::ResumeJointsOf(btRigidBody* body) {
  joints.ForEach([&](uint32_t, JointEntry& j) {
    if (j.inWorld || !j.constraint || (j.a != body && j.b != body)) return;
    if (!InBulletWorld(j.a) || !InBulletWorld(j.b)) return;
    world.addConstraint(j.constraint.get(), true);
    j.inWorld = true;
  });
}

void PhysicsWorld::Impl::DestroyJointsOf(btRigidBody* body) {
  if (!body) return;
  joints.ForEach([&](uint32_t, JointEntry& j) {
    if (j.a == body || j.b == body) DestroyConstraint(j);
  });
}

void PhysicsWorld::Impl::SyncJoints() {
  joints.ForEach([&](uint32_t, JointEntry& e) {
    Joint& j = *e.joint;
    Rigidbody* own = e.joint->gameObject().GetComponent<Rigidbody>();
    Rigidbody* other = j.connectedBody.Get();
    BodyEntry* ba = own ? BodySlot(*own) : nullptr;
    BodyEntry* bb = other ? BodySlot(*other) : nullptr;
    btRigidBody* a = ba ? ba->body.get() : nullptr;
    btRigidBody* b = bb ? bb->body.get() : nullptr;
    // A body swapped under the joint (its component was replaced or the connected body changed).
    if (e.constraint && (e.a != a || e.b != b)) DestroyConstraint(e);
    if (e.constraint) {
      if (!e.inWorld && InBulletWorld(a) && InBulletWorld(b)) {
        world.addConstraint(e.constraint.get(), true);
        e.inWorld = true;
      }
      return;
    }
    // A joint that can never be built is a content fault: say so once, naming the object.
    const char* fault = !own                       ? "its object has no Rigidbody"
                        : !j.connectedBody.IsSet() ? "connectedBody is not set"
                        : other == own             ? "connectedBody is its own Rigidbody"
                                                   : nullptr;
    if (fault && !j.warned_) {
      Log::Error(fmt::format("Joint on '{}': {}; the joint does nothing", j.gameObject().Path(), fault), &j);
      j.warned_ = true;
    }
    if (!a || !b || a == b) return;
    const Transform& ta = own->transform();
    const Vec3 axis = glm::length(j.axis) > 1e-6f ? glm::normalize(j.axis) : Vec3(0, 1, 0);
    // Bullet's hinge turns about its frame's z, the cone-twist twists about its frame's x.
    const Vec3 frameAxis = j.kind == JointKind::Hinge ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    const Quat rotA = FromTo(frameAxis, axis);
    const Vec3 anchorA = j.anchor * ta.LossyScale();
    btTransform frameA(Bt(rotA), Bt(anchorA));
    if (!j.framed_) {
      btTransform inB = b->getWorldTransform().inverse() * a->getWorldTransform() * frameA;
      j.connectedAnchor_ = Gl(inB.getOrigin());
      j.connectedRotation_ = Gl(inB.getRotation());
      j.framed_ = true;
    }
    btTransform frameB(Bt(j.connectedRotation_), Bt(j.connectedAnchor_));
    if (j.kind == JointKind::Hinge) {
      auto hinge = std::make_unique<btHingeConstraint>(*a, *b, frameA, frameB);
      hinge->setLimit(glm::radians(j.lowLimit), glm::radians(j.highLimit));
      e.constraint = std::move(hinge);
    } else {
      auto cone = std::make_unique<btConeTwistConstraint>(*a, *b, frameA, frameB);
      cone->setLimit(glm::radians(j.swingLimit1), glm::radians(j.swingLimit2), glm::radians(j.twistLimit));
      e.constraint = std::move(cone);
    }
    // A chain of limbs needs more solver passes than a single contact to stay tight.
    e.constraint->setOverrideNumSolverIterations(kJointSolverIterations);
    e.a = a;
    e.b = b;
    if (InBulletWorld(a) && InBulletWorld(b)) {
      world.addConstraint(e.constraint.get(), true);
      e.inWorld = true;
    }
  });
}

}  // namespace engine
