// The physics world on Bullet: its tables of colliders and bodies, the sync, the step and the write-
// back.
// Sections: layer matrix · Bullet callbacks · world · slots · sync (then the step and the write-back).
#include "engine/physics/physics_world.h"

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/mesh_collider.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

// ---- layer matrix --------------------------------------------------------------------------------

void LayerCollisionMatrix::Reset() {
  // All 32 bits set: each layer touches each of the 32 layers, itself included.
  for (uint32_t& r : rows_) r = ~0u;
}

// Bit b of row a holds the answer, so Collides(8, 10) shifts rows_[8] right by 10 and tests the
// lowest bit. A layer outside 0-31 touches nothing, which also keeps the shift within the width of
// the row.
bool LayerCollisionMatrix::Collides(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (rows_[a] >> b) & 1u;
}

// Writes the pair into both rows to keep the matrix symmetric, since Collides reads just the row
// of its first argument. Set(8, 10, false) clears bit 10 of row 8 and bit 8 of row 10.
// Out-of-range layers change nothing.
void LayerCollisionMatrix::Set(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (collide) {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  } else {
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  }
}

uint32_t LayerCollisionMatrix::Row(int layer) const { return layer >= 0 && layer < 32 ? rows_[layer] : 0u; }

// ---- Bullet callbacks ----------------------------------------------------------------------------

namespace physics_detail {

// Bullet asks this when two boxes start to overlap and then keeps the pair. A later change of
// layer, matrix or body kind therefore has no effect on existing pairs until the object is taken
// out and put back.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  auto* oa = static_cast<const Owner*>(a->getUserPointer());
  auto* ob = static_cast<const Owner*>(b->getUserPointer());
  // Colliders of one game object do not meet each other, and an object without an owner is left
  // out of pairing.
  if (!oa || !ob || oa->go == ob->go) return false;
  if (!matrix->Collides(oa->layer, ob->layer)) return false;
  // This must come before the static test: a standalone trigger is itself a static object, so its
  // pairs with static colliders would be refused below.
  if (IsTriggerObject(a) || IsTriggerObject(b)) return true;
  return !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
}

// Bullet's own test drops a pair when both objects are inactive. Standalone colliders are held at
// ISLAND_SLEEPING, so a trigger over a static collider or another trigger would get no contacts
// without this override.
bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (IsTriggerObject(a) || IsTriggerObject(b)) return true;
  return btCollisionDispatcher::needsCollision(a, b);
}

}  // namespace physics_detail

// ---- world ---------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(Scene& s) : scene(s) {
  // The filter keeps a pointer to this member, so assigning a new matrix to it in place is enough
  // for later pair tests to see it.
  filter.matrix = &matrix;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  // Static colliders get their boxes updated when they move, not every step.
  world.setForceUpdateAllAabbs(false);
  world.setGravity(Bt(gravity));
}

// Bullet's world holds raw pointers to what the tables own. Constraints go first because they
// refer to bodies, then the bodies and the standalone colliders, so nothing is destroyed while the
// world still points at it.
PhysicsWorld::Impl::~Impl() {
  joints.ForEach([&](uint32_t, JointEntry& j) { DestroyConstraint(j); });
  bodies.ForEach([&](uint32_t, BodyEntry& b) {
    if (b.inWorld) world.removeRigidBody(b.body.get());
  });
  colliders.ForEach([&](uint32_t, ColliderEntry& c) {
    if (c.inWorld) world.removeCollisionObject(c.object.get());
  });
}

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(scene)) {
  if (auto settings = PhysicsSettings::Find()) {
    // Assigned directly, without SetMatrix: no object is in the world yet, so there are no pairs
    // to form again.
    impl_->matrix = settings->BuildMatrix();
    impl_->queriesHitTriggers = settings->queriesHitTriggers;
    SetGravity(settings->gravity);
  }
  // Worlds of other scenes stay registered with the loop but stand still until their scene is the
  // active one.
  loopId_ = PlayerLoop::Add(Stage::Simulate, [this] {
    if (&Scene::Active() == &scene_) Step(Time::FixedDeltaTime());
  });
}

PhysicsWorld::~PhysicsWorld() {
  // The callback captures `this`, so it has to be gone before the members are.
  PlayerLoop::Remove(loopId_);
  // Components outlive the world only when a scene is torn down oddly; their handles go stale.
  impl_->colliders.ForEach([](uint32_t, ColliderEntry& c) { c.collider->world_ = nullptr, c.collider->slot_ = 0; });
  impl_->bodies.ForEach([](uint32_t, BodyEntry& b) { b.rb->world_ = nullptr, b.rb->slot_ = 0; });
  impl_->joints.ForEach([](uint32_t, JointEntry& j) { j.joint->world_ = nullptr, j.joint->slot_ = 0; });
}

// Forgets the recorded overlaps by emptying the list, without going through EndPairsOf.
void PhysicsWorld::OnSceneCleared() { impl_->pairs.clear(); }

btDiscreteDynamicsWorld& PhysicsWorld::BulletWorld() { return impl_->world; }

const LayerCollisionMatrix& PhysicsWorld::Matrix() const { return impl_->matrix; }

void PhysicsWorld::SetMatrix(const LayerCollisionMatrix& matrix) {
  // Equal matrices stop here, which saves taking each object out of the world and putting it back.
  if (matrix == impl_->matrix) return;
  // Store first, reinsert second: the filter reads this matrix while the reinserted objects find
  // their pairs.
  impl_->matrix = matrix;
  impl_->ReinsertAll();
}

// Edits a copy, so SetMatrix can compare it with the current matrix. Setting a pair to the value
// it already has, or naming a layer out of range, ends there with no reinsertion.
void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  LayerCollisionMatrix m = impl_->matrix;
  m.Set(a, b, collide);
  SetMatrix(m);
}

Vec3 PhysicsWorld::Gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  impl_->gravity = gravity;
  impl_->world.setGravity(Bt(gravity));
  // Bodies take the new gravity at the next sync.
  impl_->bodies.ForEach([](uint32_t, BodyEntry& b) { b.settingsApplied = false; });
  // SyncIfMoved looks at this flag and at the global transform version. A gravity change moves no
  // transform, so without the flag a query would not bring the bodies up to date.
  impl_->pending = true;
}

bool PhysicsWorld::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

std::vector<Collider*> PhysicsWorld::Colliders() const {
  std::vector<Collider*> out;
  impl_->colliders.ForEach([&](uint32_t, ColliderEntry& c) { out.push_back(c.collider); });
  return out;
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(impl_->bodies.Live()); }

std::vector<std::pair<Collider*, Collider*>> PhysicsWorld::TriggerPairs() const {
  std::vector<std::pair<Collider*, Collider*>> out;
  for (auto& p : impl_->pairs)
    if (p.first && p.second) out.emplace_back(p.first.Get(), p.second.Get());
  return out;
}

// ---- slots ---------------------------------------------------------------------------------------

ColliderEntry* PhysicsWorld::Impl::ColliderSlot(const Collider& c) const {
  // slot_ holds the table index plus one, leaving 0 to mean "in no world": the entry at index 0 is
  // stored as 1. BodySlot uses the same scheme.
  return c.slot_ == 0 ? nullptr : const_cast<ColliderEntry*>(colliders.Get(c.slot_ - 1, c.slotGeneration_));
}

BodyEntry* PhysicsWorld::Impl::BodySlot(const Rigidbody& b) const {
  return b.slot_ == 0 ? nullptr : const_cast<BodyEntry*>(bodies.Get(b.slot_ - 1, b.slotGeneration_));
}

// Turns a Bullet object back into a collider. A standalone object's owner is the collider's own
// entry; a body's owner lists its colliders in `children`, in the order RebuildBody adds them to
// the compound, so the child index picks one.
Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  auto* owner = static_cast<const Owner*>(o->getUserPointer());
  if (!owner) return nullptr;
  if (!owner->isBody) return static_cast<const ColliderEntry*>(owner)->collider;
  auto* b = static_cast<const BodyEntry*>(owner);
  if (b->children.empty()) return nullptr;
  // An index that names no child, such as -1, falls back to the first collider of the body.
  size_t i = childIndex >= 0 && static_cast<size_t>(childIndex) < b->children.size() ? static_cast<size_t>(childIndex) : 0;
  return colliders[b->children[i]].collider;
}

btRigidBody* PhysicsWorld::BodyOf(const Rigidbody& b) const {
  BodyEntry* e = impl_->BodySlot(b);
  return e ? e->body.get() : nullptr;
}

// Enters the collider in the table and links both sides; no Bullet shape is made here. The next
// sync finds the entry not built and calls BuildCollider. Adding a collider that already has an
// entry does nothing.
void PhysicsWorld::AddCollider(Collider& c) {
  if (impl_->ColliderSlot(c)) return;
  Impl& m = *impl_;
  const uint32_t slot = m.colliders.Acquire();
  const uint32_t generation = m.colliders.Generation(slot);
  ColliderEntry& e = m.colliders[slot];
  e.slot = slot;
  e.collider = &c;
  e.go = &c.gameObject();
  e.layer = e.go->Layer();
  c.world_ = this;
  c.slot_ = slot + 1;
  c.slotGeneration_ = generation;
  m.pending = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  Impl& m = *impl_;
  // Look the entry up before clearing slot_, because the lookup goes through slot_.
  ColliderEntry* e = m.ColliderSlot(c);
  c.world_ = nullptr;
  c.slot_ = 0;
  if (!e) return;
  m.DetachCollider(*e);
  m.colliders.Release(e->slot);  // out of Bullet's world now: its shape and object may go
  m.EndPairsOf(c);
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (impl_->BodySlot(rb)) return;
  Impl& m = *impl_;
  const uint32_t slot = m.bodies.Acquire();
  const uint32_t generation = m.bodies.Generation(slot);
  BodyEntry& b = m.bodies[slot];
  b.isBody = true;
  b.slot = slot;
  b.rb = &rb;
  b.go = &rb.gameObject();
  b.layer = b.go->Layer();
  rb.world_ = this;
  rb.slot_ = slot + 1;
  rb.slotGeneration_ = generation;
  // A new serial makes each built collider ask DesiredBody again at the next sync, so those on
  // this object move from standing alone into the new body.
  ++m.structureSerial;
  m.pending = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  Impl& m = *impl_;
  BodyEntry* b = m.BodySlot(rb);
  if (!b) {
    rb.world_ = nullptr;
    rb.slot_ = 0;
    return;
  }
  // Hand the simulated state back to the component, for when it joins again.
  if (b->body) {
    rb.velocity_ = Gl(b->body->getLinearVelocity());
    // The component keeps angular velocity in degrees per second, Bullet in radians: pi rad/s
    // comes back as 180. RebuildBody converts the other way when the body is first made.
    rb.angularVelocity_ = glm::degrees(Gl(b->body->getAngularVelocity()));
  }
  rb.world_ = nullptr;
  rb.slot_ = 0;
  // Joints are suspended and the body leaves the world while its entry still exists; the joints
  // are then destroyed, and the slot is released last.
  m.RemoveBodyFromWorld(*b);
  m.DestroyJointsOf(b->body.get());
  // Its colliders stand alone from the next sync on; their overlaps go on.
  for (uint32_t c : b->children) {
    ColliderEntry& e = m.colliders[c];
    // Unlinked by hand because DetachCollider would erase from `children` while this loop walks
    // it. With body at -1, the rebuild at the next sync does not reach into the released body
    // slot.
    e.body = -1;
    e.built = false;
  }
  m.bodies.Release(b->slot);
  ++m.structureSerial;
  m.pending = true;
}

// ---- sync ----------------------------------------------------------------------------------------

int PhysicsWorld::Impl::DesiredBody(const ColliderEntry& e) const {
  if (e.trigger || e.shape.kind == ColliderKind::Mesh) return -1;
  for (const auto& comp : e.go->Components()) {
    if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) {
      BodyEntry* b = BodySlot(*rb);
      if (b) return static_cast<int>(b->slot);
    }
  }
  return -1;
}

void PhysicsWorld::Impl::RemoveStandalone(ColliderEntry& e) {
  if (e.inWorld) world.removeCollisionObject(e.object.get());
  e.inWorld = false;
}

void PhysicsWorld::Impl::InsertStandalone(ColliderEntry& e) {
  if (e.inWorld || !e.object) return;
  // Standalone colliders are static; ISLAND_SLEEPING keeps Bullet from refreshing their boxes every
  // step (the sync does it when they move).
  world.addCollisionObject(e.object.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
  e.object->forceActivationState(ISLAND_SLEEPING);
  e.inWorld = true;
}

// Takes the collider out of wherever it is, standalone or in a body. A body it leaves stays out of
// the world, marked dirty, until RebuildBody puts it back at the next sync.
void PhysicsWorld::Impl::DetachCollider(ColliderEntry& e) {
  RemoveStandalone(e);
  if (e.body >= 0) {
    BodyEntry& b = bodies[static_cast<uint32_t>(e.body)];
    // The compound points at this collider's shape: take the body out before the shape goes.
    RemoveBodyFromWorld(b);
    b.children.erase(std::remove(b.children.begin(), b.children.end(), e.slot), b.children.end());
    if (b.compound) {
      // Walks backwards because a removal changes the indices of later children; going forwards
      // could skip one.
      for (int i = b.compound->getNumChildShapes() - 1; i >= 0; --i)
        if (b.compound->getChildShape(i) == e.btShape.get()) b.compound->removeChildShapeByIndex(i);
    }
    b.dirty = true;
    e.body = -1;
    pending = true;
  }
}

namespace {

// Builds the Bullet shape from an already scaled shape. For a mesh it also fills the entry's
// vertex and index buffers, and reads e.scale, which must be set by then. Null means there is
// nothing to collide with.
std::unique_ptr<btCollisionShape> MakeShape(ColliderEntry& e, const ColliderShape& s) {
  switch (s.kind) {
    case ColliderKind::Box: {
      Vec3 h = s.size * 0.5f;
      auto box = std::make_unique<btBoxShape>(Bt(h));
      // The default margin (0.04) would eat into small boxes; Bullet keeps the outer size on setMargin.
      box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
      return box;
    }
    case ColliderKind::Sphere: return std::make_unique<btSphereShape>(s.size.x);
    case ColliderKind::Capsule: {
      float r = s.size.x;
      // size.y is the full height with both caps, while Bullet wants the part between them: height
      // 2 and radius 0.5 give 1. A height below the diameter gives 0, which leaves a sphere.
      float cyl = std::max(0.f, s.size.y - 2 * r);
      if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ColliderKind::Cylinder: {
      // Bullet takes half the height; the lower limit keeps a flat cylinder from having no
      // thickness.
      float r = s.size.x, h = std::max(Collider::kMinSize, s.size.y * 0.5f);
      if (s.direction == 0) return std::make_unique<btCylinderShapeX>(btVector3(h, r, r));
      if (s.direction == 2) return std::make_unique<btCylinderShapeZ>(btVector3(r, r, h));
      return std::make_unique<btCylinderShape>(btVector3(r, h, r));
    }
    case ColliderKind::Mesh: {
      auto* mesh = static_cast<MeshCollider*>(e.collider);
      const auto& verts = mesh->Vertices();
      std::vector<uint32_t> valid = mesh->ValidIndices();
      // The first test compares with the whole triangles, the second catches leftovers. With 10
      // indices, all in range, 9 are valid: the first test finds no difference, and the second
      // still warns about the spare one.
      if (valid.size() != mesh->Indices().size() - mesh->Indices().size() % 3 || mesh->Indices().size() % 3 != 0)
        Log::Warning(fmt::format("MeshCollider on '{}': {} of {} indices are outside the {} vertices or not whole "
                                 "triangles; those triangles are dropped",
                                 e.go->Path(), mesh->Indices().size() - valid.size(), mesh->Indices().size(), verts.size()),
                     mesh);
      if (valid.empty()) return nullptr;
      Vec3 sc = e.scale;
      // An odd number of negative axes mirrors the mesh: (-1, 1, 1) does, (-1, -1, 1) is merely a
      // half turn.
      bool mirrored = sc.x * sc.y * sc.z < 0;
      e.meshVertices.clear();
      e.meshVertices.reserve(verts.size() * 3);
      for (const Vec3& p : verts) {
        Vec3 q = s.center + p * sc;
        e.meshVertices.insert(e.meshVertices.end(), {q.x, q.y, q.z});
      }
      e.meshIndices.assign(valid.begin(), valid.end());
      // Mirroring turns the winding of each triangle around; swapping two corners turns it back,
      // so the faces keep their side.
      if (mirrored)
        for (size_t t = 0; t < e.meshIndices.size(); t += 3) std::swap(e.meshIndices[t + 1], e.meshIndices[t + 2]);
      // The array points into meshVertices and meshIndices and copies nothing, so both vectors
      // must stay untouched for as long as the shape is in use.
      e.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(e.meshIndices.size() / 3), e.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
          static_cast<int>(verts.size()), e.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
      return std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
    }
  }
  return nullptr;
}

// The offset is already scaled; turning it by the rotation makes the centre swing with the object.
btTransform PoseOf(const Transform& t, const Vec3& scaledCenter) {
  Quat r = t.Rotation();
  Vec3 p = t.Position() + r * scaledCenter;
  return btTransform(Bt(r), Bt(p));
}

}  // namespace

// Builds the shape from the component's present state and records what it was built from, which
// SyncAll compares against later. The collider then joins its object's body as a child or enters
// the world as a static object of its own.
void PhysicsWorld::Impl::BuildCollider(ColliderEntry& e) {
  DetachCollider(e);
  Collider& c = *e.collider;
  const Transform& t = c.transform();
  e.raw = c.RawShape();
  e.shape = c.Shape();
  e.trigger = c.IsTrigger();
  e.scale = t.LossyScale();
  e.layer = e.go->Layer();
  e.version = t.Version();
  e.structureSerial = structureSerial;
  ColliderShape scaled = ScaledShape(e.shape, e.scale);
  e.scaled = scaled;
  // The old shape and mesh live until this function returns: e.object still points at the shape
  // until it is given the new one or is reset.
  std::unique_ptr<btCollisionShape> oldShape = std::move(e.btShape);
  std::unique_ptr<btTriangleIndexVertexArray> oldMesh = std::move(e.meshArray);
  e.btShape = MakeShape(e, scaled);
  e.built = true;
  if (!e.btShape) {  // nothing to build (an empty mesh): the collider stays out of the world
    e.object.reset();
    return;
  }
  int body = DesiredBody(e);
  if (body >= 0) {
    e.object.reset();
    BodyEntry& b = bodies[static_cast<uint32_t>(body)];
    // Just the link is made here. The body is taken out and marked dirty, and the body pass of
    // SyncAll builds the compound once, after all colliders have been handled.
    RemoveBodyFromWorld(b);
    e.body = body;
    b.children.push_back(e.slot);
    b.dirty = true;
    return;
  }
  if (!e.object) e.object = std::make_unique<btCollisionObject>();
  e.object->setCollisionShape(e.btShape.get());
  e.object->setUserPointer(static_cast<Owner*>(&e));
  int flags = btCollisionObject::CF_STATIC_OBJECT | (e.trigger ? kTriggerFlag : 0);
  e.object->setCollisionFlags(flags);
  // A mesh has its centre baked into its vertices.
  e.object->setWorldTransform(PoseOf(t, e.shape.kind == ColliderKind::Mesh ? Vec3(0) : scaled.center));
  e.object->setInterpolationWorldTransform(e.object->getWorldTransform());
  InsertStandalone(e);
}

void PhysicsWorld::Impl::PoseStandalone(ColliderEntry& e) {
  const Transform& t = e.collider->transform();
  e.version = t.Version();
  Vec3 scale = t.LossyScale();
  // Size is part of the shape, so a new scale needs a full rebuild; a move or a turn needs just a
  // new pose.
  if (scale != e.scale) {
    BuildCollider(e);
    return;
  }
  Vec3 center = e.shape.kind == ColliderKind::Mesh ? Vec3(0) : e.shape.center * scale;
  btTransform pose = PoseOf(t, center);
  e.object->setWorldTransform(pose);
  e.object->setInterpolationWorldTransform(pose);
  // The world does not refresh the boxes of sleeping objects by itself, so without this the
  // broadphase would keep the old place.
  if (e.inWorld) world.updateSingleAabb(e.object.get());
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyEntry& b) {
  // A constraint must not stay in the world without its body: the solver would reach a body whose
  // island and solver indices are stale.
  if (b.body) SuspendJointsOf(b.body.get());
  if (b.inWorld) world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

// The body goes in before its joints resume, so no constraint is in the world without it.
void PhysicsWorld::Impl::InsertBody(BodyEntry& b) {
  if (b.inWorld || !b.body) return;
  world.addRigidBody(b.body.get());
  b.inWorld = true;
  ResumeJointsOf(b.body.get());
}

// Makes a new compound from the current children. An existing btRigidBody is kept and given the
// new shape, so its pose and velocities survive a change of colliders; a first build takes both
// from the component.
void PhysicsWorld::Impl::RebuildBody(BodyEntry& b) {
  RemoveBodyFromWorld(b);
  const Transform& t = b.rb->transform();
  b.scale = t.LossyScale();
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
  for (uint32_t slot : b.children) {
    ColliderEntry& e = colliders[slot];
    Vec3 center = ScaledShape(e.shape, e.scale).center;
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), Bt(center)), e.btShape.get());
  }
  bool fresh = !b.body;
  if (fresh) {
    // The mass of 1 is a placeholder that ApplySettings replaces below. There is no motion state:
    // WriteBack carries poses to the transforms.
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, compound.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(static_cast<Owner*>(&b));
    Rigidbody& rb = *b.rb;
    b.body->setWorldTransform(btTransform(Bt(t.Rotation()), Bt(t.Position())));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.body->setLinearVelocity(Bt(rb.velocity_));
    b.body->setAngularVelocity(Bt(glm::radians(rb.angularVelocity_)));
    b.lastPos = t.Position();
    b.lastRot = t.Rotation();
    b.version = t.Version();
  } else {
    b.body->setCollisionShape(compound.get());
  }
  b.compound = std::move(compound);  // the old one (if any) goes only now that nothing points at it
  b.dirty = false;
  // Forced, because inertia depends on the compound: new colliders change it even when no setting
  // has changed.
  ApplySettings(b, true);
  InsertBody(b);
}

void PhysicsWorld::Impl::ApplySettings(BodyEntry& b, bool force) {
  Rigidbody& rb = *b.rb;
  BodySettings s;
  s.mass = rb.mass_;
  // Written as a negation so that a NaN mass is clamped too.
  if (!(s.mass >= Rigidbody::kMinMass)) {
    if (rb.warnedMass_ != s.mass)
      Log::Warning(fmt::format("Rigidbody on '{}': mass {} clamped to {}", b.go->Path(), s.mass, Rigidbody::kMinMass), &rb);
    rb.warnedMass_ = s.mass;
    s.mass = Rigidbody::kMinMass;
  }
  s.drag = std::max(0.f, rb.drag_);
  s.angularDrag = std::max(0.f, rb.angularDrag_);
  s.useGravity = rb.useGravity_;
  s.kinematic = rb.isKinematic_;
  s.constraints = rb.constraints_;
  s.gravity = gravity;
  if (!force && b.settingsApplied && s == b.applied) return;
  btRigidBody& body = *b.body;
  bool wasIn = b.inWorld;
  // Until settings have been applied once, or after SetGravity has cleared the flag, the kind
  // counts as changed and a body in the world is reinserted.
  bool kinematicChanged = !b.settingsApplied || s.kinematic != b.applied.kinematic;
  // Changing what kind of body it is changes its broadphase pairs: take it out and put it back.
  if (kinematicChanged && wasIn) RemoveBodyFromWorld(b);
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (s.kinematic) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
    // A kinematic body is moved from outside the solver, so it must not fall asleep; going back to
    // simulated restores the normal state, in which it can.
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (b.compound && b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(s.mass, inertia);
    else inertia = btVector3(s.mass, s.mass, s.mass) * 0.1f;
    body.setMassProps(s.mass, inertia);
    if (kinematicChanged) body.forceActivationState(ACTIVE_TAG);
  }
  // Damping as "drag per second" (1/(1 + drag·dt) each step), in Bullet's "fraction lost per second".
  float dt = Time::FixedDeltaTime();
  // Bullet multiplies velocity by (1 - damping)^dt. Drag 1 at dt 0.02 gives 1 - 1.02^-50, about
  // 0.63, and each step then scales velocity by 1/1.02, as the drag formula asks.
  auto damping = [dt](float drag) { return std::clamp(1.f - std::pow(1.f + drag * dt, -1.f / dt), 0.f, 1.f); };
  body.setDamping(damping(s.drag), damping(s.angularDrag));
  int bodyFlags = body.getFlags();
  if (s.useGravity) {
    body.setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(Bt(gravity));
  } else {
    // The flag matters as well as the zero: addRigidBody gives the world's gravity to a simulated
    // body that lacks it, undoing the zero at the next insertion.
    body.setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  int c = s.constraints;
  body.setLinearFactor(
      btVector3((c & kFreezePositionX) ? 0.f : 1.f, (c & kFreezePositionY) ? 0.f : 1.f, (c & kFreezePositionZ) ? 0.f : 1.f));
  body.setAngularFactor(
      btVector3((c & kFreezeRotationX) ? 0.f : 1.f, (c & kFreezeRotationY) ? 0.f : 1.f, (c & kFreezeRotationZ) ? 0.f : 1.f));
  // setMassProps changes the local inertia; the world-space tensor has to be worked out again from
  // it and the rotation.
  body.updateInertiaTensor();
  // Bullet's factors scale forces and impulses but not a velocity already there: a newly frozen axis
  // stops at once, as it would if the body had been frozen all along.
  if (!b.settingsApplied || s.constraints != b.applied.constraints) {
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
  }
  b.applied = s;
  b.settingsApplied = true;
  if (kinematicChanged && wasIn) InsertBody(b);
  body.activate(true);
}

// Puts the body where its transform is. Both Bullet poses are set, so a kinematic body gains no
// velocity from the jump, and a simulated one keeps the velocity it had.
void PhysicsWorld::Impl::TeleportBody(BodyEntry& b) {
  const Transform& t = b.rb->transform();
  btTransform pose(Bt(t.Rotation()), Bt(t.Position()));
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.body->activate(true);
  b.lastPos = t.Position();
  b.lastRot = t.Rotation();
  b.version = t.Version();
  if (b.inWorld) world.updateSingleAabb(b.body.get());
}

// Leaving the world drops an object's cached pairs, and entering it again makes Bullet put each
// overlap to PairFilter under the present matrix and layers.
void PhysicsWorld::Impl::ReinsertAll() {
  bodies.ForEach([&](uint32_t, BodyEntry& b) {
    if (!b.inWorld) return;
    RemoveBodyFromWorld(b);
    InsertBody(b);
  });
  colliders.ForEach([&](uint32_t, ColliderEntry& c) {
    if (!c.inWorld) return;
    RemoveStandalone(c);
    InsertStandalone(c);
  });
}

// Brings Bullet up to date in dependent order: scale checks, colliders, bodies, joints. Colliders
// come before bodies because building one adds it to a body and marks that body dirty. `inStep`
// decides whether pending move requests are used up.
void PhysicsWorld::Impl::SyncAll(bool inStep) {
  // Bodies first: a new scale rebuilds their colliders' shapes.
  bodies.ForEach([&](uint32_t, BodyEntry& b) {
    if (!b.body) return;
    const Transform& t = b.rb->transform();
    if (t.Version() != b.version && t.LossyScale() != b.scale) {
      for (uint32_t c : b.children) colliders[c].built = false;
    }
  });
  for (uint32_t slot = 0; slot < colliders.Capacity(); ++slot) {
    if (!colliders.Used(slot)) continue;
    ColliderEntry& e = colliders[slot];
    Collider& c = *e.collider;
    if (e.built) {
      // The authored shape as it stands is compared first: deriving the clamped one (with its checks)
      // for every collider whenever anything moved was a thirteenth of the simulation.
      if (e.trigger != c.IsTrigger()) e.built = false;
      else if (ColliderShape raw = c.RawShape(); !(raw == e.raw)) {
        if (e.shape == c.Shape()) e.raw = raw;  // a change that clamps to what is built
        else e.built = false;
      } else if (e.structureSerial != structureSerial) {
        e.structureSerial = structureSerial;
        if (DesiredBody(e) != e.body) e.built = false;
      }
    }
    if (!e.built) {
      BuildCollider(e);
      continue;
    }
    if (e.body >= 0) continue;  // the body moves it
    if (e.go->Layer() != e.layer) {
      e.layer = e.go->Layer();
      // The layer is read when a pair is formed, so the object is reinserted to have its pairs
      // judged by the new one.
      RemoveStandalone(e);
      InsertStandalone(e);
    }
    if (e.object && c.transform().Version() != e.version) PoseStandalone(e);
  }
  for (uint32_t slot = 0; slot < bodies.Capacity(); ++slot) {
    if (!bodies.Used(slot)) continue;
    BodyEntry& b = bodies[slot];
    if (b.dirty || !b.body) RebuildBody(b);
    else ApplySettings(b, false);
    if (b.go->Layer() != b.layer) {
      b.layer = b.go->Layer();
      if (b.inWorld) {
        RemoveBodyFromWorld(b);
        InsertBody(b);
      }
    }
    Rigidbody& rb = *b.rb;
    const Transform& t = rb.transform();
    // WriteBack stores the version its own write produced, so a difference here means something
    // else moved the transform, and the transform wins over the simulation.
    if (t.Version() != b.version) TeleportBody(b);
    // A sync for a query leaves move requests waiting; the next step carries them out, once, as
    // the flags are cleared below.
    if (!inStep || !(rb.hasMovePosition_ || rb.hasMoveRotation_)) continue;
    btTransform target = b.body->getWorldTransform();
    if (rb.hasMovePosition_) target.setOrigin(Bt(rb.movePosition_));
    if (rb.hasMoveRotation_) target.setRotation(Bt(glm::normalize(rb.moveRotation_)));
    rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
    b.body->setWorldTransform(target);
    // A simulated body is placed; a kinematic one keeps its old pose as the start of the sweep, so
    // that Bullet gives it the velocity of the move.
    if (!b.applied.kinematic) b.body->setInterpolationWorldTransform(target);
    b.body->activate(true);
    if (b.inWorld) world.updateSingleAabb(b.body.get());
  }
  SyncJoints();
  pending = false;
  syncedGlobalVersion = Transform::GlobalVersion();
}

void PhysicsWorld::Impl::WriteBack() {
  for (uint32_t slot = 0; slot < bodies.Capacity(); ++slot) {
    if (!bodies.Used(slot) || !bodies[slot].inWorld) continue;
    BodyEntry& b = bodies[slot];
    const btTransform& pose = b.body->getWorldTransform();
    Vec3 p = Gl(pose.getOrigin());
    Quat r = Gl(pose.getRotation());
    // A quaternion and its negative are the same rotation, so a mere change of sign is no move.
    // Skipping unmoved bodies keeps their transform versions still, and with them the syncs that
    // follow from a change.
    if (p == b.lastPos && (r == b.lastRot || r == -b.lastRot)) continue;
    Transform& t = b.rb->transform();
    t.SetPositionAndRotation(p, r);
    b.lastPos = p;
    b.lastRot = r;
    b.version = t.Version();
    // The step moves bodies after its own box update, so queries would otherwise test against the
    // boxes of the old pose.
    world.updateSingleAabb(b.body.get());
  }
}

void PhysicsWorld::Sync() { impl_->SyncAll(false); }

void PhysicsWorld::SyncIfMoved() {
  if (impl_->pending || Transform::GlobalVersion() != impl_->syncedGlobalVersion) impl_->SyncAll(false);
}

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  m.SyncAll(true);
  // Zero substeps makes Bullet take a single step of exactly dt, with no accumulator and no
  // interpolated poses. With dt 0 nothing is simulated, but the sync and the trigger update still
  // run.
  if (dt > 0) m.world.stepSimulation(dt, 0, dt);
  m.lastStep = dt;
  m.WriteBack();
  // Whatever the trigger hooks move is newer than this and gets synced before the next query.
  uint64_t synced = Transform::GlobalVersion();
  m.UpdateTriggers();
  m.syncedGlobalVersion = synced;
}

}  // namespace engine
