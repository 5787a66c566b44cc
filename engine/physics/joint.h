// Joint: ties its object's rigid body to another one (`connectedBody`) with a Bullet constraint, a
// hinge (one axis, between two angles) or a cone-twist (a swing cone and a twist about `axis`), as
// limbs of a ragdoll are tied. The joint lives in the physics world while both bodies do: when either
// body leaves the world (switched off, made kinematic and back, rebuilt after a collider change) the
// constraint leaves first and comes back after it, and when either body goes for good the
// constraint is destroyed before the Bullet body it points at.
//
// The rest pose is the bodies' relative pose the first time the joint joins the world: the anchor and
// axis are in this object's local space, and the matching frame on the connected body is taken then
// and kept, so a ragdoll put back into a new pose keeps the limits of the pose it was built in.
// Bodies tied by a joint do not collide with each other.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/field_visitor.h"

#include <string_view>
#include <vector>

namespace engine {

class PhysicsWorld;
class Rigidbody;

enum class JointKind { Hinge, ConeTwist };
template <>
struct EnumNames<JointKind> {
  static std::vector<std::string_view> Get() { return {"Hinge", "ConeTwist"}; }
};

class Joint : public Component {
 public:
  ~Joint() override;

  // connectedBody, kind, anchor, axis, lowLimit, highLimit, swingLimit1, swingLimit2, twistLimit
  void Visit(FieldVisitor& v) override;

  Ref<Rigidbody> connectedBody;
  JointKind kind = JointKind::ConeTwist;
  Vec3 anchor{0};        // local units on this object
  Vec3 axis{0, 1, 0};    // hinge axis, or the cone's twist axis; local
  float lowLimit = -45;  // hinge, degrees
  float highLimit = 45;
  float swingLimit1 = 30;  // cone-twist, degrees either side
  float swingLimit2 = 30;
  float twistLimit = 20;

  // The constraint is in Bullet's world now (both bodies are).
  bool InWorld() const;
  // The hinge's angle now, degrees (0 outside the world or for a cone-twist).
  float HingeAngle() const;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t slotGeneration_ = 0;
  // The connected body's frame, taken at the first build.
  bool warned_ = false;  // a content fault was reported
  bool framed_ = false;
  Vec3 connectedAnchor_{0};
  Quat connectedRotation_{1, 0, 0, 0};
};

}  // namespace engine
