// Ray casts and sphere overlaps against the world.
//
// Bullet finds the candidates (its broadphase tree); the narrow phase of standalone boxes, spheres,
// capsules and cylinders, which are nearly every obstacle a vision cone or a pointer ray meets, is
// solved here in closed form (the fan query shares these tests). Bullet's own ray test runs a general convex cast on them (GJK),
// which costs about four times as much and rounds box corners by the shape margin. Meshes and bodies (compounds) go through
// Bullet's per-object tests.
//
// Sections: closed-form ray tests · ray casts · sphere overlaps.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Turns the caller's ray into a unit direction and a length; false when it can hit nothing.
bool Segment(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& dir, float& length) {
  if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0)) return false;
  float len = glm::length(direction);
  if (!(len > 1e-12f)) return false;
  dir = direction / len;
  length = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
  return true;
}

}  // namespace

namespace physics_detail {

bool Primitive(const Owner* owner) {
  if (owner->isBody) return false;
  ColliderKind k = static_cast<const ColliderEntry*>(owner)->scaled.kind;
  return k == ColliderKind::Box || k == ColliderKind::Sphere || k == ColliderKind::Capsule || k == ColliderKind::Cylinder;
}

namespace {

// ---- closed-form ray tests, in the shape's own frame (centred, unit-length direction) ----------
// Each gives the entry distance t > 0 and the outward normal there; a ray that starts inside (or on)
// the shape does not hit it, as with Bullet's tests.

bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float& t, Vec3& n) {
  Vec3 oc = o - c;
  float b = glm::dot(oc, d);
  float k = glm::dot(oc, oc) - r * r;
  if (k <= 0 || b >= 0) return false;  // inside, or outside and heading away
  float disc = b * b - k;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  n = (oc + d * t) / r;
  return t > 0;
}

bool RayBox(const Vec3& o, const Vec3& d, const Vec3& h, float& t, Vec3& n) {
  float tmin = -INFINITY, tmax = INFINITY;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -h[i] || o[i] > h[i]) return false;
      continue;
    }
    float inv = 1.f / d[i];
    float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tmin) tmin = t1, axis = i;
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0 || !(tmin > 0)) return false;
  t = tmin;
  n = Vec3(0);
  n[axis] = d[axis] > 0 ? -1.f : 1.f;
  return true;
}

// A capsule along `axis`, the centres of its caps at ±half along it: the union of a finite cylinder
// and two spheres, so its entry is the earliest entry of the three (the ray starts outside all).
bool RayCapsule(const Vec3& o, const Vec3& d, int axis, float half, float r, float& t, Vec3& n) {
  Vec3 a(0);
  a[axis] = 1;
  float oa = o[axis];
  Vec3 nearest = a * std::clamp(oa, -half, half);
  if (glm::dot(o - nearest, o - nearest) <= r * r) return false;  // starts inside
  bool hit = false;
  float best = INFINITY;
  Vec3 po = o - a * oa, pd = d - a * d[axis];  // across the axis
  float A = glm::dot(pd, pd);
  if (A > 1e-12f) {
    float B = glm::dot(po, pd), C = glm::dot(po, po) - r * r;
    float disc = B * B - A * C;
    if (disc >= 0) {
      float tc = (-B - std::sqrt(disc)) / A;
      float along = oa + d[axis] * tc;
      if (tc > 0 && along >= -half && along <= half) {
        hit = true;
        best = tc;
        n = (po + pd * tc) / r;
      }
    }
  }
  for (float end : {-half, half}) {
    float ts;
    Vec3 ns;
    if (RaySphere(o, d, a * end, r, ts, ns) && ts < best) {
      hit = true;
      best = ts;
      n = ns;
    }
  }
  t = best;
  return hit;
}

// A flat-ended cylinder along `axis`, its ends at ±half: the earliest of its side and its two ends.
bool RayCylinder(const Vec3& o, const Vec3& d, int axis, float half, float r, float& t, Vec3& n) {
  Vec3 a(0);
  a[axis] = 1;
  float oa = o[axis];
  Vec3 po = o - a * oa, pd = d - a * d[axis];  // across the axis
  float rr = r * r;
  if (std::abs(oa) <= half && glm::dot(po, po) <= rr) return false;  // starts inside
  bool hit = false;
  float best = INFINITY;
  float A = glm::dot(pd, pd);
  if (A > 1e-12f) {
    float B = glm::dot(po, pd), C = glm::dot(po, po) - rr;
    float disc = B * B - A * C;
    if (disc >= 0) {
      float tc = (-B - std::sqrt(disc)) / A;
      float along = oa + d[axis] * tc;
      if (tc > 0 && along >= -half && along <= half) {
        hit = true;
        best = tc;
        n = (po + pd * tc) / r;
      }
    }
  }
  if (std::abs(d[axis]) > 1e-12f) {
    for (float end : {-half, half}) {
      float te = (end - oa) / d[axis];
      if (!(te > 0) || te >= best) continue;
      Vec3 q = po + pd * te;
      if (glm::dot(q, q) <= rr) {
        hit = true;
        best = te;
        n = a * (end > 0 ? 1.f : -1.f);
      }
    }
  }
  t = best;
  return hit;
}

}  // namespace

// The closed-form test of a standalone primitive, in world space; t along `dir` from `origin`.
bool RayPrimitive(const ColliderEntry& e, const btCollisionObject* o, const Vec3& origin, const Vec3& dir, float& t,
                  Vec3& normal) {
  return RayPrimitiveFrom(e, o, PrimitiveOrigin(o, origin), dir, t, &normal);
}

Vec3 PrimitiveOrigin(const btCollisionObject* o, const Vec3& origin) {
  const btTransform& pose = o->getWorldTransform();
  return Gl((Bt(origin) - pose.getOrigin()) * pose.getBasis());  // basis transposed: into the shape's frame
}

bool RayPrimitiveFrom(const ColliderEntry& e, const btCollisionObject* o, const Vec3& lo, const Vec3& dir, float& t,
                      Vec3* normal) {
  const btMatrix3x3& basis = o->getWorldTransform().getBasis();
  Vec3 ld = Gl(Bt(dir) * basis);
  Vec3 ln;
  bool hit = false;
  const ColliderShape& s = e.scaled;
  switch (s.kind) {
    case ColliderKind::Box: hit = RayBox(lo, ld, s.size * 0.5f, t, ln); break;
    case ColliderKind::Sphere: hit = RaySphere(lo, ld, Vec3(0), s.size.x, t, ln); break;
    case ColliderKind::Capsule:
      hit = RayCapsule(lo, ld, s.direction, std::max(0.f, s.size.y * 0.5f - s.size.x), s.size.x, t, ln);
      break;
    case ColliderKind::Cylinder: hit = RayCylinder(lo, ld, s.direction, s.size.y * 0.5f, s.size.x, t, ln); break;
    case ColliderKind::Mesh: break;
  }
  if (hit && normal) *normal = glm::normalize(Gl(basis * Bt(ln)));
  return hit;
}

}  // namespace physics_detail

namespace {

// ---- ray casts ---------------------------------------------------------------------------------

struct RayHit {
  const btCollisionObject* object;
  int child;
  float distance;
  Vec3 normal;
};

// Every hit of the ray on the accepted candidates. `closest` keeps only the nearest so far (and lets
// Bullet's mesh test skip what lies beyond it); otherwise every hit is kept.
struct RayCandidates : btBroadphaseRayCallback {
  QueryFilter filter;
  Vec3 origin, dir;
  float length = 0;
  bool closest = true;
  std::vector<RayHit>* all = nullptr;
  RayHit best{nullptr, -1, 0, Vec3(0)};
  btTransform from, to;

  RayCandidates(const Vec3& o, const Vec3& d, float len) : origin(o), dir(d), length(len) {
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(Bt(o));
    to.setOrigin(Bt(o + d * len));
    // As Bullet's own ray callback prepares them for its tree walk.
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // A hair beyond the end: the tree cuts at its boxes' faces with a strict test, which would drop a
    // hit lying exactly at the end of the ray; Add cuts at the length itself.
    m_lambda_max = len * (1 + 1e-5f) + 1e-5f;
    best.distance = len;
  }

  void Add(const btCollisionObject* o, int child, float t, const Vec3& n) {
    if (!(t > 0) || t > length) return;
    if (closest) {
      if (t <= best.distance) best = {o, child, t, n};
    } else {
      all->push_back({o, child, t, n});
    }
  }

  // Bullet's per-object test (meshes, compounds): hits arrive as fractions of the whole segment.
  struct Single : btCollisionWorld::RayResultCallback {
    RayCandidates* owner = nullptr;
    const btCollisionObject* object = nullptr;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // A ray that starts inside a shape meets it at once; such a collider is not in the ray's way.
      if (r.m_hitFraction <= 0) return m_closestHitFraction;
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      owner->Add(object, child, static_cast<float>(r.m_hitFraction) * owner->length, Gl(n.normalized()));
      if (owner->closest) m_closestHitFraction = owner->best.distance / owner->length;
      return m_closestHitFraction;
    }
  };

  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!filter.Accept(o)) return true;
    auto* owner = static_cast<const Owner*>(o->getUserPointer());
    if (Primitive(owner)) {
      float t;
      Vec3 n;
      if (RayPrimitive(*static_cast<const ColliderEntry*>(owner), o, origin, dir, t, n)) Add(o, -1, t, n);
      return true;
    }
    Single single;
    single.owner = this;
    single.object = o;
    if (closest) single.m_closestHitFraction = best.distance / length;
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(o), o->getCollisionShape(), o->getWorldTransform(),
                                    single);
    return true;
  }
};

// ---- sphere overlaps ---------------------------------------------------------------------------

// Whether a sphere (world centre, radius) touches a standalone primitive; touching counts.
bool SphereTouchesPrimitive(const ColliderEntry& e, const btCollisionObject* o, const Vec3& center, float radius) {
  const btTransform& pose = o->getWorldTransform();
  Vec3 lc = Gl((Bt(center) - pose.getOrigin()) * pose.getBasis());
  const ColliderShape& s = e.scaled;
  switch (s.kind) {
    case ColliderKind::Box: {
      Vec3 h = s.size * 0.5f;
      Vec3 q = glm::clamp(lc, -h, h);
      return glm::dot(lc - q, lc - q) <= radius * radius;
    }
    case ColliderKind::Sphere: {
      float r = s.size.x + radius;
      return glm::dot(lc, lc) <= r * r;
    }
    case ColliderKind::Capsule: {
      float half = std::max(0.f, s.size.y * 0.5f - s.size.x);
      Vec3 q(0);
      q[s.direction] = std::clamp(lc[s.direction], -half, half);
      float r = s.size.x + radius;
      return glm::dot(lc - q, lc - q) <= r * r;
    }
    case ColliderKind::Cylinder: {
      int axis = s.direction;
      Vec3 q = lc;
      q[axis] = 0;
      float across = glm::length(q);
      if (across > s.size.x) q *= s.size.x / across;
      q[axis] = std::clamp(lc[axis], -s.size.y * 0.5f, s.size.y * 0.5f);
      return glm::dot(lc - q, lc - q) <= radius * radius;
    }
    case ColliderKind::Mesh: break;
  }
  return false;
}

struct Touching : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe = nullptr;
  std::vector<std::pair<const btCollisionObject*, int>>* hits = nullptr;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0) return 0;
    bool first = w0->getCollisionObject() == probe;
    hits->emplace_back(first ? w1->getCollisionObject() : w0->getCollisionObject(), first ? i1 : i0);
    return 0;
  }
};

struct SphereCandidates : btBroadphaseAabbCallback {
  QueryFilter filter;
  Vec3 center;
  float radius = 0;
  std::vector<std::pair<const btCollisionObject*, int>> hits;  // (object, compound child or -1)
  std::vector<const btCollisionObject*> complex;               // meshes and bodies, for Bullet's test
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!filter.Accept(o)) return true;
    auto* owner = static_cast<const Owner*>(o->getUserPointer());
    if (!Primitive(owner)) complex.push_back(o);
    else if (SphereTouchesPrimitive(*static_cast<const ColliderEntry*>(owner), o, center, radius)) hits.emplace_back(o, -1);
    return true;
  }
};

QueryFilter FilterFor(LayerMask mask, QueryTriggers triggers, bool globalHitTriggers) {
  QueryFilter f;
  f.mask = mask.value;
  f.triggers = triggers == QueryTriggers::UseGlobal ? globalHitTriggers : triggers == QueryTriggers::Collide;
  return f;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, QueryTriggers triggers,
                           RaycastHit* hit) {
  Vec3 dir;
  float length;
  if (!Segment(origin, direction, maxDistance, dir, length)) return false;
  SyncIfMoved();
  RayCandidates cb(origin, dir, length);
  cb.filter = FilterFor(mask, triggers, impl_->queriesHitTriggers);
  impl_->broadphase.rayTest(cb.from.getOrigin(), cb.to.getOrigin(), cb);
  if (!cb.best.object) return false;
  if (hit) {
    hit->distance = cb.best.distance;
    hit->point = origin + dir * cb.best.distance;
    hit->normal = cb.best.normal;
    hit->collider = impl_->ColliderOf(cb.best.object, cb.best.child);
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
  std::vector<RayHit> hits;
  RayCandidates cb(origin, dir, length);
  cb.filter = FilterFor(mask, triggers, impl_->queriesHitTriggers);
  cb.closest = false;
  cb.all = &hits;
  impl_->broadphase.rayTest(cb.from.getOrigin(), cb.to.getOrigin(), cb);
  std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  for (const RayHit& h : hits) {
    Collider* c = impl_->ColliderOf(h.object, h.child);
    if (!c) continue;
    // One hit per collider: a mesh or a body can report several faces; the nearest stands.
    bool seen = std::any_of(out.begin(), out.end(), [c](const RaycastHit& r) { return r.collider == c; });
    if (seen) continue;
    RaycastHit r;
    r.distance = h.distance;
    r.point = origin + dir * h.distance;
    r.normal = h.normal;
    r.collider = c;
    out.push_back(r);
  }
}

void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers,
                                 std::vector<Collider*>& out) {
  out.clear();
  if (!Finite(center) || !(radius >= 0)) return;
  SyncIfMoved();
  SphereCandidates cb;
  cb.filter = FilterFor(mask, triggers, impl_->queriesHitTriggers);
  cb.center = center;
  cb.radius = radius;
  impl_->broadphase.aabbTest(Bt(center - Vec3(radius)), Bt(center + Vec3(radius)), cb);
  if (!cb.complex.empty()) {
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    Touching touching;
    touching.probe = &probe;
    touching.hits = &cb.hits;
    for (const btCollisionObject* o : cb.complex)
      impl_->world.contactPairTest(&probe, const_cast<btCollisionObject*>(o), touching);
  }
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
