#include "engine/physics/fan_query.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kDegrees = 180.f / 3.14159265358979f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// -180 < result <= 180.
float Wrap180(float degrees) { return degrees - 360.f * std::ceil((degrees - 180.f) / 360.f); }

struct Gather : btBroadphaseAabbCallback {
  QueryFilter filter;
  std::vector<std::pair<const btCollisionObject*, const btBroadphaseProxy*>> found;
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (filter.Accept(o)) found.emplace_back(o, proxy);
    return true;
  }
};

// Bullet's own test of one mesh or body, keeping its nearest hit that does not start inside.
struct Nearest : btCollisionWorld::RayResultCallback {
  float fraction = 2;
  int child = -1;
  btVector3 normal{0, 0, 0};
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= 0) return m_closestHitFraction;
    if (r.m_hitFraction <= fraction) {
      fraction = static_cast<float>(r.m_hitFraction);
      normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      m_closestHitFraction = r.m_hitFraction;
    }
    return m_closestHitFraction;
  }
};

}  // namespace

Vec3 FanQuery::Direction(float degrees) {
  float a = degrees / kDegrees;
  return Vec3(std::sin(a), 0, std::cos(a));
}

bool FanQuery::Begin(const Vec3& origin, float radius, LayerMask mask, QueryTriggers triggers) {
  return Begin(origin, radius, mask, 0, 180, triggers);
}

bool FanQuery::Begin(const Vec3& origin, float radius, LayerMask mask, float arcYaw, float arcHalfAngle, QueryTriggers triggers) {
  candidates_.clear();
  // A little slack, as for the shapes' own wedges: the caller's rays may stray from its arc by rounding.
  const bool arc = std::isfinite(arcYaw) && arcHalfAngle >= 0 && arcHalfAngle < 179.f;
  const float arcHalf = arcHalfAngle + 0.01f;
  origin_ = origin;
  radius_ = radius;
  world_ = Scene::Active().FindSystem<PhysicsWorld>();
  if (!world_ || !Finite(origin) || !(radius > 0)) {
    radius_ = std::isfinite(radius) && radius > 0 ? radius : 0;
    world_ = nullptr;
    return false;
  }
  radius_ = std::min(radius, PhysicsWorld::kMaxRayDistance);
  world_->SyncIfMoved();
  PhysicsWorld::Impl& m = *world_->impl_;

  Gather g;
  g.filter.mask = mask.value;
  g.filter.triggers = triggers == QueryTriggers::UseGlobal ? m.queriesHitTriggers : triggers == QueryTriggers::Collide;
  // The rays lie in the plane of the origin: a flat box around the circle finds every shape they meet.
  btVector3 lo(origin.x - radius_, origin.y, origin.z - radius_), hi(origin.x + radius_, origin.y, origin.z + radius_);
  m.broadphase.aabbTest(lo, hi, g);

  for (auto& [o, proxy] : g.found) {
    auto* owner = static_cast<const Owner*>(o->getUserPointer());
    Candidate c;
    c.object = o;
    c.entry = Primitive(owner) ? static_cast<const ColliderEntry*>(owner) : nullptr;
    if (c.entry) c.localOrigin = PrimitiveOrigin(o, origin);
    // The box across (x, z) as seen from the origin: how near it comes and which yaws reach it.
    float x0 = proxy->m_aabbMin.x() - origin.x, x1 = proxy->m_aabbMax.x() - origin.x;
    float z0 = proxy->m_aabbMin.z() - origin.z, z1 = proxy->m_aabbMax.z() - origin.z;
    float dx = std::max({x0, -x1, 0.f}), dz = std::max({z0, -z1, 0.f});
    c.near = std::sqrt(dx * dx + dz * dz);
    if (c.near > radius_) continue;
    if (c.near > 1e-3f) {
      // Outside the box, its corners span less than a half turn; measure them from the centre's yaw.
      float center = std::atan2((x0 + x1) * 0.5f, (z0 + z1) * 0.5f) * kDegrees;
      float spread = 0;
      for (float x : {x0, x1})
        for (float z : {z0, z1}) spread = std::max(spread, std::abs(Wrap180(std::atan2(x, z) * kDegrees - center)));
      // A little slack: a ray that grazes a corner must still be tested, as the single ray tests it.
      float half = spread + 0.01f;
      if (half < 89.f) {
        // Out of the caller's arc: no ray of it comes near this shape.
        if (arc && half + arcHalf < 180.f && std::abs(Wrap180(center - arcYaw)) > half + arcHalf) continue;
        c.all = false;
        Vec3 l = Direction(center - half), r = Direction(center + half);
        c.lx = l.x, c.lz = l.z, c.rx = r.x, c.rz = r.z;
      }
    }
    // Shapes nearer the origin first, so that a ray stops looking once its hit is nearer than the rest.
    c.near = std::max(0.f, c.near - 1e-3f);
    candidates_.push_back(c);
  }
  std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) { return a.near < b.near; });
  return true;
}

FanHit FanQuery::Miss(const Vec3& dir) const {
  FanHit out;
  out.distance = radius_;
  out.point = origin_ + dir * radius_;
  return out;
}

FanHit FanQuery::Cast(float degrees) const {
  if (!std::isfinite(degrees)) return Miss(Direction(degrees));
  return Cast(Direction(degrees));
}

FanHit FanQuery::Cast(const Vec3& direction) const { return Trace(direction, true); }
FanHit FanQuery::CastPoint(const Vec3& direction) const { return Trace(direction, false); }

FanHit FanQuery::Trace(const Vec3& direction, bool detail) const {
  Vec3 dir = direction / glm::length(direction);  // as the single ray normalises its direction
  FanHit out = Miss(dir);
  if (!world_ || candidates_.empty() || !Finite(dir)) return out;
  const Candidate* best = nullptr;
  float bestT = radius_;
  int bestChild = -1;
  Vec3 bestN(0);
  for (const Candidate& c : candidates_) {
    if (c.near > bestT) break;
    // Yaws grow clockwise seen from above, so inside the wedge both cross products are not positive.
    if (!c.all && (c.lx * dir.z - c.lz * dir.x > 0 || dir.x * c.rz - dir.z * c.rx > 0)) continue;
    float t;
    Vec3 n;
    if (c.entry) {
      if (!RayPrimitiveFrom(*static_cast<const ColliderEntry*>(c.entry), c.object, c.localOrigin, dir, t, detail ? &n : nullptr))
        continue;
      if (!(t > 0) || t > bestT) continue;
      best = &c, bestT = t, bestN = n, bestChild = -1;
      continue;
    }
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(Bt(origin_));
    to.setOrigin(Bt(origin_ + dir * radius_));
    Nearest single;
    single.m_closestHitFraction = bestT / radius_;
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(c.object), c.object->getCollisionShape(),
                                    c.object->getWorldTransform(), single);
    if (single.fraction > 1) continue;
    t = single.fraction * radius_;
    if (!(t > 0) || t > bestT) continue;
    best = &c, bestT = t, bestChild = single.child;
    if (detail) bestN = Gl(single.normal.normalized());
  }
  if (!best) return out;
  out.hit = true;
  out.distance = bestT;
  out.point = origin_ + dir * bestT;
  if (!detail) return out;
  out.normal = bestN;
  out.collider = world_->impl_->ColliderOf(best->object, bestChild);
  return out;
}

void FanQuery::Cast(const std::vector<float>& angles, std::vector<FanHit>& out) const {
  out.resize(angles.size());
  for (size_t i = 0; i < angles.size(); ++i) out[i] = Cast(angles[i]);
}

void FanQuery::Cast(const Vec3& origin, float radius, LayerMask mask, const std::vector<float>& angles, std::vector<FanHit>& out,
                    QueryTriggers triggers) {
  FanQuery q;
  q.Begin(origin, radius, mask, triggers);
  q.Cast(angles, out);
}

}  // namespace engine
