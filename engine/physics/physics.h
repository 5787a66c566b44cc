// Physics queries on the active scene's world. A scene with no collider yet has nothing to hit.
// Queries see the scene as it is now: whatever moved since the last step is brought up to date first.
//
// Directions need not be unit length; a zero (or non-finite) direction, a non-positive or NaN
// maximum distance hits nothing. Infinite distances are cut at PhysicsWorld::kMaxRayDistance.
// A ray that starts inside a collider does not hit that collider. Queries test boxes, spheres,
// capsules and cylinders exactly (sharp corners and rims); contacts between shapes keep Bullet's small
// margins. For a fan of level rays from one point, see fan_query.h.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ray.h"
#include "engine/physics/raycast_hit.h"

#include <limits>
#include <vector>

namespace engine {

class Collider;

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest hit along the ray within `maxDistance`, on layers in `mask`.
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity, LayerMask mask = LayerMask(),
                      RaycastHit* hit = nullptr, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The same along a ray, such as a camera's through a screen point:
  //   Physics::Raycast(camera.ScreenPointToRay(pointer), hit, 1000, mask)
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, LayerMask mask = LayerMask(),
                      QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every collider the ray meets (one hit each), nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                            LayerMask mask = LayerMask(), QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Colliders on layers in `mask` that overlap the sphere, each once, in a stable order.
  // A negative radius finds nothing; radius 0 tests the point.
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask mask = LayerMask(),
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The same into `out` (cleared first), for callers that run it every frame; returns the count.
  static int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, LayerMask mask = LayerMask(),
                           QueryTriggers triggers = QueryTriggers::UseGlobal);

  // The active scene's layer collision matrix.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  static Vec3 Gravity();
  static void SetGravity(const Vec3& gravity);
};

}  // namespace engine
