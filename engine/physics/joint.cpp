/*
 * Hands a joint to the PhysicsWorld of its object's scene on activation and takes it out again on
 * deactivation or destruction. The constraint itself belongs to the world's JointEntry; the
 * component keeps a handle to that entry, and both queries look it up afresh on every call.
 */
#include "engine/physics/joint.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

namespace engine {

using namespace physics_detail;

ENGINE_REGISTER_COMPONENT(Joint);

Joint::~Joint() {
  // The world's destructor clears world_, so a joint that outlives its world skips this.
  if (world_) world_->RemoveJoint(*this);
}

void Joint::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("connectedBody", connectedBody);
  v.Field("kind", kind);
  v.Field("anchor", anchor);
  v.Field("axis", axis);
  v.Field("lowLimit", lowLimit);
  v.Field("highLimit", highLimit);
  v.Field("swingLimit1", swingLimit1);
  v.Field("swingLimit2", swingLimit2);
  v.Field("twistLimit", twistLimit);
}

void Joint::OnActivate() {
  if (Scene* s = gameObject().GetScene()) s->System<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDeactivate() {
  if (world_) world_->RemoveJoint(*this);
}

bool Joint::InWorld() const {
  if (!world_) return false;
  const JointEntry* e = world_->impl_->JointSlot(*this);
  return e && e->inWorld;
}

float Joint::HingeAngle() const {
  if (!world_ || kind != JointKind::Hinge) return 0;
  const JointEntry* e = world_->impl_->JointSlot(*this);
  // A registered joint can lack a constraint, so finding the entry is not enough.
  if (!e || !e->constraint) return 0;
  return glm::degrees(static_cast<btHingeConstraint*>(e->constraint.get())->getHingeAngle());
}

}  // namespace engine
