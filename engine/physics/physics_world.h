// The physics world of a scene: one Bullet dynamics world that holds every active collider and rigid
// body of the scene. It is a SceneSystem (Scene::System<PhysicsWorld>()), made when the first
// collider or body becomes active, and steps inside each 0.02 s physics step (PlayerLoop
// Stage::Simulate, after OnPhysicsStep). A step:
//   1. sync: colliders and bodies that joined, changed shape, trigger flag, layer or settings; objects
//      that moved, turned or were scaled (Transform::Version); MovePosition / MoveRotation;
//   2. one Bullet step of the step length;
//   3. simulated bodies write their pose back to their transforms;
//   4. trigger overlaps are compared with the previous step's: OnTriggerEnter (first step of an
//      overlap), OnTriggerStay (every later step), OnTriggerLeave (it ended) go to every component of
//      both objects, each given the other collider. The trigger's object hears it first.
// A collider that leaves the world (disabled, deactivated, destroyed) ends its overlaps at once with
// OnTriggerLeave on both sides. Overlaps are those of the poses at the start of the step.
//
// Triggers meet everything: static colliders, bodies and other triggers, including a trigger that
// only its transform moves (a wave meeting rocks). Static colliders never meet each other.
// The layer collision matrix (all on unless the settings say otherwise) filters contacts and
// triggers alike; queries use their own layer mask.
#pragma once

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/physics/raycast_hit.h"

#include <cstdint>
#include <memory>
#include <vector>

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace engine {

class Collider;
class Joint;
class Rigidbody;

// Which of the 32 layers touch which: a symmetric matrix, all on by default.
class LayerCollisionMatrix {
 public:
  LayerCollisionMatrix() { Reset(); }
  void Reset();
  bool Collides(int a, int b) const;
  void Set(int a, int b, bool collide);
  uint32_t Row(int layer) const;  // the layers that `layer` touches
  bool operator==(const LayerCollisionMatrix&) const = default;

 private:
  uint32_t rows_[32];
};

class PhysicsWorld : public SceneSystem {
 public:
  static constexpr float kMaxRayDistance = 1e5f;  // units; longer (or infinite) rays are cut here

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One simulation step of `dt` seconds (the player loop calls it with the fixed step).
  void Step(float dt);
  // Brings Bullet up to date with the scene now; queries call it when anything has moved.
  void Sync();

  // Queries; see physics.h for their meaning.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, QueryTriggers triggers,
               RaycastHit* hit);
  void RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, QueryTriggers triggers,
                  std::vector<RaycastHit>& out);
  void OverlapSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers, std::vector<Collider*>& out);

  // Settings (the world starts from Settings/Physics.json when the content has it).
  const LayerCollisionMatrix& Matrix() const;
  void SetMatrix(const LayerCollisionMatrix& matrix);
  void SetLayersCollide(int a, int b, bool collide);
  Vec3 Gravity() const;
  void SetGravity(const Vec3& gravity);
  bool QueriesHitTriggers() const;
  void SetQueriesHitTriggers(bool hit);

  // What is in the world now (debug drawing, tests): colliders in slot order.
  std::vector<Collider*> Colliders() const;
  int BodyCount() const;
  int JointConstraintCount() const;  // constraints in Bullet's world now
  // Trigger overlaps as of the last step, each as (trigger side, other side).
  std::vector<std::pair<Collider*, Collider*>> TriggerPairs() const;
  // The Bullet world itself (benchmarks compare against it; do not add or remove objects).
  btDiscreteDynamicsWorld& BulletWorld();

  void OnSceneCleared() override;

 private:
  friend class Collider;
  friend class FanQuery;
  friend class Joint;
  friend class Rigidbody;
  struct Impl;

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  btRigidBody* BodyOf(const Rigidbody& b) const;  // null when the body is not built yet
  void SyncIfMoved();

  Scene& scene_;
  std::unique_ptr<Impl> impl_;
  int loopId_ = 0;
};

}  // namespace engine
