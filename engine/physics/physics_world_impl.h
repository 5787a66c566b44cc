// Inside the physics world (physics_world*.cpp only): the Bullet objects and the slots that tie them
// to components. Every Bullet object's user pointer is its slot's Owner.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/slot_pool.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace engine::physics_detail {

inline btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion Bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat Gl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

constexpr int kTriggerFlag = btCollisionObject::CF_NO_CONTACT_RESPONSE;
inline bool IsTriggerObject(const btCollisionObject* o) { return (o->getCollisionFlags() & kTriggerFlag) != 0; }

struct Owner {
  bool isBody = false;
  uint32_t slot = 0;  // index in its table
  GameObject* go = nullptr;
  int layer = 0;
};

struct ColliderEntry : Owner {
  Collider* collider = nullptr;
  bool built = false;    // false: (re)build at the next sync
  ColliderShape shape;   // as built (local units)
  ColliderShape raw;     // the collider's own shape when built, before clamping (a cheap test of a change)
  ColliderShape scaled;  // as built, in world units (what queries test against)
  bool trigger = false;
  Vec3 scale{1};
  uint64_t version = 0;  // transform version of the pose in Bullet
  uint64_t structureSerial = 0;
  std::unique_ptr<btCollisionShape> btShape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btCollisionObject> object;  // when the collider stands alone
  bool inWorld = false;
  int body = -1;  // body slot when part of one
};

struct BodySettings {
  float mass = 1, drag = 0, angularDrag = 0.05f;
  bool useGravity = true, kinematic = false;
  int constraints = 0;
  Vec3 gravity{0};
  bool operator==(const BodySettings&) const = default;
};

struct BodyEntry : Owner {
  Rigidbody* rb = nullptr;
  bool dirty = true;  // compound to rebuild
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  std::vector<uint32_t> children;  // collider slots, in compound child order
  BodySettings applied;
  bool settingsApplied = false;
  uint64_t version = 0;
  Vec3 scale{1};
  Vec3 lastPos{0};
  Quat lastRot{1, 0, 0, 0};
};

// A joint's constraint and the two Bullet bodies it points at (null while it is not built).
struct JointEntry {
  uint32_t slot = 0;
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  btRigidBody* a = nullptr;
  btRigidBody* b = nullptr;
  bool inWorld = false;
};

// Broadphase pairs: the layer matrix, one object never with itself, static never with static.
class PairFilter : public btOverlapFilterCallback {
 public:
  const LayerCollisionMatrix* matrix = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Trigger pairs need their narrow phase even between static or sleeping objects.
class Dispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

struct QueryFilter {
  uint32_t mask = ~0u;
  bool triggers = true;
  bool Accept(const btCollisionObject* o) const {
    auto* owner = static_cast<const Owner*>(o->getUserPointer());
    if (!owner) return false;
    if (!((mask >> owner->layer) & 1u)) return false;
    return triggers || !IsTriggerObject(o);
  }
};

// Standalone boxes, spheres, capsules and cylinders: the shapes that ray queries solve in closed form.
bool Primitive(const Owner* owner);
// The closed-form ray test of such a collider, in world space: entry distance `t` along the unit
// direction `dir` from `origin` and the outward normal there. A ray that starts inside misses.
bool RayPrimitive(const ColliderEntry& e, const btCollisionObject* o, const Vec3& origin, const Vec3& dir, float& t,
                  Vec3& normal);
// The same in two steps, for many rays from one origin: the origin in the shape's frame once, then
// each ray from there (the normal only when asked for). The same numbers as RayPrimitive.
Vec3 PrimitiveOrigin(const btCollisionObject* o, const Vec3& origin);
bool RayPrimitiveFrom(const ColliderEntry& e, const btCollisionObject* o, const Vec3& localOrigin, const Vec3& dir, float& t,
                      Vec3* normal);

struct TriggerPair {
  uint64_t key = 0;             // the two colliders' object ids, smaller first
  Ref<Collider> first, second;  // the trigger side first
  bool operator<(const TriggerPair& o) const { return key < o.key; }
};

}  // namespace engine::physics_detail

namespace engine {

struct PhysicsWorld::Impl {
  explicit Impl(Scene& s);
  ~Impl();

  Scene& scene;
  btDefaultCollisionConfiguration config;
  physics_detail::Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::PairFilter filter;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  LayerCollisionMatrix matrix;
  bool queriesHitTriggers = true;
  Vec3 gravity{0, -9.81f, 0};

  // Bullet's objects point at these records (their user pointer): the slot tables keep them in place.
  SlotPool<physics_detail::ColliderEntry> colliders;
  SlotPool<physics_detail::BodyEntry> bodies;
  // Declared after the bodies: constraints go before the bodies they point at.
  SlotPool<physics_detail::JointEntry> joints;

  uint64_t structureSerial = 1;  // bumps when a body joins or leaves: colliders re-check their body
  bool pending = true;           // something waits for the next sync
  uint64_t syncedGlobalVersion = 0;
  float lastStep = 0.02f;

  std::vector<physics_detail::TriggerPair> pairs;  // overlaps as of the last step, by key
  std::vector<physics_detail::TriggerPair> found;  // scratch of the trigger pass
  int dispatchDepth = 0;

  // Slots.
  physics_detail::ColliderEntry* ColliderSlot(const Collider& c) const;
  physics_detail::BodyEntry* BodySlot(const Rigidbody& b) const;
  Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;

  // Sync pieces (physics_world.cpp).
  void SyncAll(bool inStep);
  void BuildCollider(physics_detail::ColliderEntry& e);
  void DetachCollider(physics_detail::ColliderEntry& e);
  void InsertStandalone(physics_detail::ColliderEntry& e);
  void RemoveStandalone(physics_detail::ColliderEntry& e);
  void PoseStandalone(physics_detail::ColliderEntry& e);
  void RebuildBody(physics_detail::BodyEntry& b);
  void RemoveBodyFromWorld(physics_detail::BodyEntry& b);
  void InsertBody(physics_detail::BodyEntry& b);
  void ApplySettings(physics_detail::BodyEntry& b, bool force);
  void TeleportBody(physics_detail::BodyEntry& b);
  void WriteBack();
  void ReinsertAll();
  int DesiredBody(const physics_detail::ColliderEntry& e) const;

  // Joints (physics_world_joints.cpp). Every path that takes a Bullet body out of the world or
  // destroys it goes through RemoveBodyFromWorld or DestroyJointsOf first.
  physics_detail::JointEntry* JointSlot(const Joint& j) const;
  void SuspendJointsOf(btRigidBody* body);  // out of Bullet's world, kept
  void ResumeJointsOf(btRigidBody* body);   // back in, where both bodies are
  void DestroyJointsOf(btRigidBody* body);  // the body is about to go
  void DestroyConstraint(physics_detail::JointEntry& j);
  void SyncJoints();

  // Triggers (physics_world_triggers.cpp).
  void UpdateTriggers();
  void EndPairsOf(Collider& c);
  static void Deliver(int phase, Collider& self, Collider& other);
};

}  // namespace engine
