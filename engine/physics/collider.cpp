/*
 * Takes a collider from its authored values to world space and enters it in or removes it from the
 * physics world. Shape() clamps what the subclass's RawShape() gives, ScaledShape() applies the
 * transform's lossy scale, and WorldPose() and AppendWorldTriangles() then add rotation and
 * position. Transform results are worked out afresh on every call; the only thing remembered is
 * the last bad shape warned about. OnActivate() registers with the scene's PhysicsWorld, and
 * world_ then tells OnDeactivate() and the destructor whether there is anything to remove.
 */
#include "engine/physics/collider.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float Positive(float v) { return v > Collider::kMinSize ? v : Collider::kMinSize; }  // NaN too

std::string Describe(const Vec3& v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }

}  // namespace

// Needs `direction` in 0..2, because it indexes the scale; Shape() guarantees that. A y-axis
// capsule of radius 0.5 and height 2 under scale (2, 3, -4) gets radius 0.5 * 4 = 2 and height 2 *
// 3 = 6, while a centre of (1, 0, 1) moves to (2, 0, -4).
ColliderShape ScaledShape(const ColliderShape& s, const Vec3& scale) {
  ColliderShape out = s;
  Vec3 a = glm::abs(scale);
  out.center = s.center * scale;
  switch (s.kind) {
    case ColliderKind::Box: out.size = Vec3(Positive(s.size.x * a.x), Positive(s.size.y * a.y), Positive(s.size.z * a.z)); break;
    case ColliderKind::Sphere: out.size.x = Positive(s.size.x * std::max({a.x, a.y, a.z})); break;
    case ColliderKind::Capsule:
    case ColliderKind::Cylinder: {
      int axis = s.direction;
      float cross = axis == 0 ? std::max(a.y, a.z) : axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
      out.size.x = Positive(s.size.x * cross);
      // Unlike the radius, the height may stay 0.
      out.size.y = std::max(0.f, s.size.y * a[axis]);
      break;
    }
    // Mesh vertices are not in the shape; AppendLocalTriangles() receives the scale separately.
    case ColliderKind::Mesh: break;
  }
  return out;
}

Collider::~Collider() {
  // The scene deactivates a collider before deleting it; this covers direct deletes by tools.
  if (world_) world_->RemoveCollider(*this);
}

void Collider::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("center", center_);
  v.Field("isTrigger", isTrigger_);
}

ColliderShape Collider::Shape() const {
  ColliderShape raw = RawShape();
  ColliderShape s = raw;
  std::vector<std::string> problems;
  switch (raw.kind) {
    case ColliderKind::Box:
      // The negated test also catches NaN. A size of 0.0005 passes here without a warning and is
      // raised to kMinSize only in ScaledShape().
      for (int i = 0; i < 3; ++i)
        if (!(raw.size[i] > 0)) s.size[i] = kMinSize;
      if (s.size != raw.size) problems.push_back(fmt::format("size {} clamped to {}", Describe(raw.size), Describe(s.size)));
      break;
    case ColliderKind::Sphere:
      if (!(raw.size.x > 0)) {
        s.size.x = kMinSize;
        problems.push_back(fmt::format("radius {} clamped to {}", raw.size.x, kMinSize));
      }
      break;
    case ColliderKind::Capsule:
    case ColliderKind::Cylinder:
      if (!(raw.size.x > 0)) {
        s.size.x = kMinSize;
        problems.push_back(fmt::format("radius {} clamped to {}", raw.size.x, kMinSize));
      }
      if (!(raw.size.y >= 0)) {
        s.size.y = 0;
        problems.push_back(fmt::format("height {} clamped to 0", raw.size.y));
      }
      if (raw.direction < 0 || raw.direction > 2) {
        s.direction = 1;
        problems.push_back(fmt::format("direction {} is not 0, 1 or 2; using 1 (y)", raw.direction));
      }
      break;
    case ColliderKind::Mesh: break;
  }
  // Compares the whole raw shape, so changing another field of a bad shape warns again. Only the
  // last one is kept: bad A, bad B, then A again gives three warnings, but A, a good shape, then A
  // gives one.
  if (!problems.empty() && (!warned_ || !(warnedShape_ == raw))) {
    warned_ = true;
    warnedShape_ = raw;
    std::string what;
    for (auto& p : problems) what += (what.empty() ? "" : "; ") + p;
    std::string type = TypeName().empty() ? std::string("Collider") : TypeName();
    Log::Warning(fmt::format("{} on '{}': {}", type, HasGameObject() ? gameObject().Path() : std::string("?"), what), this);
  }
  return s;
}

Rigidbody* Collider::AttachedRigidbody() const {
  if (!HasGameObject() || isTrigger_ || Kind() == ColliderKind::Mesh || !InWorld()) return nullptr;
  Rigidbody* rb = gameObject().GetComponent<Rigidbody>();
  // A body outside the world counts as none.
  return rb && rb->InWorld() ? rb : nullptr;
}

bool Collider::InWorld() const { return world_ != nullptr && slot_ != 0; }

void Collider::OnActivate() {
  if (Scene* s = gameObject().GetScene()) s->System<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDeactivate() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<uint32_t>& indices) const {
  if (!HasGameObject()) return;
  const Transform& t = transform();
  Vec3 scale = t.LossyScale();
  ColliderShape scaled = ScaledShape(Shape(), scale);
  // Vertices the caller already had must not be transformed.
  size_t first = vertices.size();
  AppendLocalTriangles(scaled, scale, vertices, indices);
  Vec3 pos = t.Position();
  Quat rot = t.Rotation();
  for (size_t i = first; i < vertices.size(); ++i) vertices[i] = pos + rot * vertices[i];
}

ColliderPose Collider::WorldPose() const {
  ColliderPose pose;
  if (!HasGameObject()) return pose;
  const Transform& t = transform();
  pose.shape = ScaledShape(Shape(), t.LossyScale());
  pose.rotation = t.Rotation();
  // With scaled centre (2, 0, 0) and a 90 degree turn about y, the position is the object's plus
  // (0, 0, -2).
  pose.position = t.Position() + (Kind() == ColliderKind::Mesh ? Vec3(0) : pose.rotation * pose.shape.center);
  return pose;
}

Aabb Collider::WorldBounds() const {
  std::vector<Vec3> v;
  std::vector<uint32_t> i;
  AppendWorldTriangles(v, i);
  Aabb b;
  if (v.empty()) {
    // With no triangles the box shrinks to the object's position.
    if (HasGameObject()) b.min = b.max = transform().Position();
    return b;
  }
  b.min = b.max = v[0];
  for (const Vec3& p : v) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

}  // namespace engine
