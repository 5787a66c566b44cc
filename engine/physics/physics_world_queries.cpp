// Ray casts and sphere overlaps against the world.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Turns the caller's ray into Bullet's segment; false when it can hit nothing.
bool Segment(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& dir, float& length) {
  if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0)) return false;
  float len = glm::length(direction);
  if (!(len > 1e-12f)) return false;
  dir = direction / len;
  length = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
  return true;
}

struct Closest : btCollisionWorld::ClosestRayResultCallback {
  Closest(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  QueryFilter filter;
  int child = -1;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // A ray that starts inside a shape meets it at once; such a collider is not in the ray's way.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct All : btCollisionWorld::RayResultCallback {
  struct Hit {
    const btCollisionObject* object;
    int child;
    float fraction;
    btVector3 normal;
  };
  QueryFilter filter;
  std::vector<Hit> hits;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= 0) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    hits.push_back({r.m_collisionObject, child, static_cast<float>(r.m_hitFraction), n});
    return m_closestHitFraction;  // keep going: every hit counts
  }
};

struct Overlap : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* probe = nullptr;
  std::vector<std::pair<const btCollisionObject*, int>> hits;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0) return 0;
    bool first = w0->getCollisionObject() == probe;
    const btCollisionObject* other = first ? w1->getCollisionObject() : w0->getCollisionObject();
    int child = first ? i1 : i0;
    hits.emplace_back(other, child);
    return 0;
  }
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           QueryTriggers triggers, RaycastHit* hit) {
  Vec3 dir;
  float length;
  if (!Segment(origin, direction, maxDistance, dir, length)) return false;
  SyncIfMoved();
  btVector3 from = Bt(origin), to = Bt(origin + dir * length);
  Closest cb(from, to);
  cb.filter.mask = mask.value;
  cb.filter.triggers = triggers == QueryTriggers::UseGlobal ? impl_->queriesHitTriggers : triggers == QueryTriggers::Collide;
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  if (hit) {
    hit->point = Gl(cb.m_hitPointWorld);
    hit->normal = Gl(cb.m_hitNormalWorld.normalized());
    hit->distance = static_cast<float>(cb.m_closestHitFraction) * length;
    hit->collider = impl_->ColliderOf(cb.m_collisionObject, cb.child);
  }
  return true;
}

void PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                              QueryTriggers triggers, std::vector<RaycastHit>& out) {
  out.clear();
  Vec3 dir;
  float length;
  if (!Segment(origin, direction, maxDistance, dir, length)) return;
  SyncIfMoved();
  btVector3 from = Bt(origin), to = Bt(origin + dir * length);
  All cb;
  cb.filter.mask = mask.value;
  cb.filter.triggers = triggers == QueryTriggers::UseGlobal ? impl_->queriesHitTriggers : triggers == QueryTriggers::Collide;
  impl_->world.rayTest(from, to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const All::Hit& a, const All::Hit& b) { return a.fraction < b.fraction; });
  for (const All::Hit& h : cb.hits) {
    Collider* c = impl_->ColliderOf(h.object, h.child);
    if (!c) continue;
    // One hit per collider: a mesh or a body can report several faces; the nearest stands.
    bool seen = std::any_of(out.begin(), out.end(), [c](const RaycastHit& r) { return r.collider == c; });
    if (seen) continue;
    RaycastHit r;
    r.distance = h.fraction * length;
    r.point = origin + dir * r.distance;
    r.normal = Gl(h.normal.normalized());
    r.collider = c;
    out.push_back(r);
  }
}

void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers,
                                 std::vector<Collider*>& out) {
  out.clear();
  if (!Finite(center) || !(radius >= 0)) return;
  SyncIfMoved();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
  Overlap cb;
  cb.probe = &probe;
  cb.filter.mask = mask.value;
  cb.filter.triggers = triggers == QueryTriggers::UseGlobal ? impl_->queriesHitTriggers : triggers == QueryTriggers::Collide;
  cb.filter.skip = &probe;
  impl_->world.contactTest(&probe, cb);
  // In the order the colliders joined the world (slot order), each once.
  std::vector<std::pair<uint32_t, Collider*>> found;
  for (auto& [object, child] : cb.hits) {
    Collider* c = impl_->ColliderOf(object, child);
    if (!c) continue;
    ColliderEntry* e = impl_->ColliderSlot(*c);
    if (e) found.emplace_back(e->slot, c);
  }
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [slot, c] : found)
    if (out.empty() || out.back() != c) out.push_back(c);
}

}  // namespace engine
