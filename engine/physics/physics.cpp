/*
 * Forwards static physics calls to the active scene's PhysicsWorld, looked up again on each call.
 * Ray and overlap queries only look for a world and report nothing when there is none, while the
 * gravity calls and IgnoreLayerCollision go through Scene::System, which gives a reference.
 */
#include "engine/physics/physics.h"

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {
PhysicsWorld* ActiveWorld() { return Scene::Active().FindSystem<PhysicsWorld>(); }
}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, RaycastHit* hit,
                      QueryTriggers triggers) {
  PhysicsWorld* w = ActiveWorld();
  return w && w->Raycast(origin, direction, maxDistance, mask, triggers, hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask, QueryTriggers triggers) {
  return Raycast(ray.origin, ray.direction, maxDistance, mask, &hit, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  if (PhysicsWorld* w = ActiveWorld()) w->RaycastAll(origin, direction, maxDistance, mask, triggers, out);
  return out;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, out, mask, triggers);
  return out;
}

int Physics::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, LayerMask mask,
                           QueryTriggers triggers) {
  // Cleared before the world is looked up, so a reused list holds no old results when there is no
  // world.
  out.clear();
  if (PhysicsWorld* w = ActiveWorld()) w->OverlapSphere(center, radius, mask, triggers, out);
  return static_cast<int>(out.size());
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The flag is inverted: ignoring a pair clears its bits in the collision matrix.
  Scene::Active().System<PhysicsWorld>().SetLayersCollide(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = ActiveWorld();
  // Without a world no pair counts as ignored.
  return w ? !w->Matrix().Collides(a, b) : false;
}

Vec3 Physics::Gravity() { return Scene::Active().System<PhysicsWorld>().Gravity(); }

void Physics::SetGravity(const Vec3& gravity) { Scene::Active().System<PhysicsWorld>().SetGravity(gravity); }

Transform* RaycastHit::transform() const {
  // A hit whose collider resolves to null, or whose collider has no game object, gives a null
  // transform instead of failing.
  Collider* c = collider.Get();
  return c && c->HasGameObject() ? &c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.Get();
  return c ? c->AttachedRigidbody() : nullptr;
}

}  // namespace engine
