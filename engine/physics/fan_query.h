// FanQuery: a fan of rays from one point, all horizontal and of one length, at world yaws given in
// degrees (direction (sin a, 0, cos a): 0 along +z, growing clockwise seen from above), as a vision
// cone casts them every frame.
//
//   FanQuery fan;
//   fan.Begin(eye, 15, obstacles);        // one broadphase query for the whole circle
//   FanHit left = fan.Cast(yaw - 45);     // then each ray tests only the shapes found
//
// Each ray gives what Physics::Raycast gives for the same origin, direction and length: the same
// shape tests (closed form for boxes, spheres, capsules and cylinders; Bullet's own for meshes and
// bodies), run only on the shapes whose corner box the ray can reach, nearest first. The shapes are
// gathered as the world is at Begin: begin again after anything moved.
#pragma once

#include "engine/core/math.h"
#include "engine/physics/raycast_hit.h"

#include <cstddef>
#include <vector>

class btCollisionObject;

namespace engine {

class Collider;
class PhysicsWorld;

struct FanHit {
  bool hit = false;
  float distance = 0;            // to the hit, or the fan's radius
  Vec3 point{0};                 // the hit point, or the end of the ray
  Vec3 normal{0};                // unit, facing the ray; zero on a miss
  Collider* collider = nullptr;  // what was hit; valid until the scene changes
};

class FanQuery {
 public:
  // Gathers the colliders on layers in `mask` whose boxes overlap the circle of `radius` around
  // `origin` in its horizontal plane. False (and every ray a miss) when there is no physics world, the
  // origin is not finite or the radius is not positive.
  bool Begin(const Vec3& origin, float radius, LayerMask mask, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The same for rays within `arcHalfAngle` degrees of the yaw `arcYaw` only (a vision cone's own
  // opening): shapes no such ray can reach are left out. A ray outside the arc may miss them.
  bool Begin(const Vec3& origin, float radius, LayerMask mask, float arcYaw, float arcHalfAngle,
             QueryTriggers triggers = QueryTriggers::UseGlobal);

  // The ray at world yaw `degrees`.
  FanHit Cast(float degrees) const;
  // The ray along `direction` (horizontal; normalised here as the single ray normalises it): what
  // Physics::Raycast gives for it. A caller that turns its rays by rotation needs no sine per ray.
  FanHit Cast(const Vec3& direction) const;
  // Cast without the normal and the collider (left zero and null): hit, distance and point only,
  // the same as Cast's. What a drawn fan needs, at less cost a ray.
  FanHit CastPoint(const Vec3& direction) const;
  // The rays at `angles`, into `out` (resized to match).
  void Cast(const std::vector<float>& angles, std::vector<FanHit>& out) const;

  // Begin and casts in one call.
  static void Cast(const Vec3& origin, float radius, LayerMask mask, const std::vector<float>& angles, std::vector<FanHit>& out,
                   QueryTriggers triggers = QueryTriggers::UseGlobal);

  size_t CandidateCount() const { return candidates_.size(); }  // shapes found by Begin
  const Vec3& Origin() const { return origin_; }
  float Radius() const { return radius_; }

  // The unit direction of a yaw in degrees, exactly as the rays use it.
  static Vec3 Direction(float degrees);

 private:
  struct Candidate {
    const btCollisionObject* object = nullptr;
    const void* entry = nullptr;           // the closed-form shape, or null for Bullet's test
    float near = 0;                        // no hit can be closer than this (distance to its box across)
    bool all = true;                       // every yaw may reach it (the origin lies over its box)
    float lx = 0, lz = 0, rx = 0, rz = 0;  // else: the yaws between these two directions reach it
    Vec3 localOrigin{0};                   // the origin in a closed-form shape's own frame
  };

  FanHit Trace(const Vec3& direction, bool detail) const;

  FanHit Miss(const Vec3& dir) const;

  PhysicsWorld* world_ = nullptr;
  Vec3 origin_{0};
  float radius_ = 0;
  std::vector<Candidate> candidates_;  // nearest first
};

}  // namespace engine
