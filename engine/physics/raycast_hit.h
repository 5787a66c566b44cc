// What physics queries give back.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// Whether a query sees trigger colliders: as the physics settings say (default yes), never, always.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vec3 point{0};       // world point where the ray met the collider
  Vec3 normal{0};      // unit surface normal there, facing the ray
  float distance = 0;  // from the ray's origin, world units
  Ref<Collider> collider;

  Transform* transform() const;  // the hit collider's transform (null when it is gone)
  Rigidbody* rigidbody() const;  // the body the collider is part of, if any
};

}  // namespace engine
