/*
 * Keeps a local pose per object and derives the world matrix and rotation from it lazily, on the
 * first read after a change. Setters write local values and call MarkDirty, which stamps a new
 * version and flags the subtree; readers go through LocalToWorld, which refreshes stale ancestors
 * first. World-space setters convert into the parent's space and then take the same route. Sibling
 * order lives in the parent's child list or, for roots, in the scene's root list, and reparenting
 * also moves the owning pointer.
 */
#include "engine/core/transform.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {
namespace {
// Shared by all transforms and starting at 1 like version_, so the first change anywhere is
// stamped 2.
uint64_t gVersionCounter = 1;
}

Transform::~Transform() = default;

// The visitor works on copies, so the members change only when loading, where the rotation is also
// brought back to unit length.
void Transform::Visit(FieldVisitor& v) {
  Vec3 p = localPosition_, s = localScale_;
  Quat r = localRotation_;
  v.Field("position", p);
  v.Field("rotation", r);
  v.Field("scale", s);
  if (v.IsLoading()) {
    localPosition_ = p;
    localRotation_ = glm::normalize(r);
    localScale_ = s;
    MarkDirty();
  }
}

uint64_t Transform::GlobalVersion() { return gVersionCounter; }

void Transform::MarkDirty() {
  version_ = ++gVersionCounter;
  // Invariant: a dirty transform has only dirty descendants, so a dirty one needs no walk.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
  OnPoseChanged();
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

const Mat4& Transform::LocalToWorld() const {
  if (dirty_) {
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
    // This call also refreshes the parent's worldRotation_, which the rotation product below reads
    // directly.
    world_ = parent_ ? parent_->LocalToWorld() * local : local;
    // Kept with the matrix: a child's rotation is asked for per ray and per query, and the walk up
    // its parents was a twentieth of a vision cone's frame. The same product as ever, once.
    worldRotation_ = parent_ ? glm::normalize(parent_->worldRotation_ * localRotation_) : localRotation_;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }

void Transform::SetPosition(const Vec3& p) {
  // A world point becomes local through the parent's inverse matrix, so the parent's scale counts:
  // under an unrotated parent at x = 10 with scale 2, world x = 14 is stored as 2.
  if (parent_) localPosition_ = Vec3(glm::inverse(parent_->LocalToWorld()) * Vec4(p, 1));
  else localPosition_ = p;
  MarkDirty();
}

Quat Transform::Rotation() const {
  // Called for its side effect of refreshing worldRotation_.
  LocalToWorld();
  return worldRotation_;
}

void Transform::SetRotation(const Quat& q) {
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
  MarkDirty();
}

// Multiplies scales per axis up the chain and ignores rotation, so it is only approximate when a
// rotated child sits under a non-uniformly scaled parent.
Vec3 Transform::LossyScale() const { return parent_ ? parent_->LossyScale() * localScale_ : localScale_; }

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetRotation(q);
  SetPosition(p);
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(LocalToWorld() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(glm::inverse(LocalToWorld()) * Vec4(p, 1)); }
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(LocalToWorld() * Vec4(v, 0)); }

// In Self space the delta is turned by the world rotation but not scaled, so its length stays in
// world units.
void Transform::Translate(const Vec3& delta, Space space) {
  SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Transform::Rotate(const Vec3& euler, Space space) {
  Quat r = EulerToQuat(euler);
  // Multiplying on the right turns about the object's own axes; on the left, as below, about the
  // world's.
  if (space == Space::Self) SetLocalRotation(localRotation_ * r);
  else SetRotation(r * Rotation());
}

// Swings the position around the point and turns the object by the same angle: 90 degrees about +Y
// through the origin takes (1, 0, 0) to (0, 0, -1).
void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  SetPosition(point + q * (Position() - point));
  SetRotation(q * Rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - Position();
  // A target at the object's own position gives no direction, so the rotation is left alone.
  if (glm::length(d) < 1e-6f) return;
  SetRotation(LookRotation(d, up));
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
  }
  GameObject* g = &gameObject();
  if (g->scene_) {
    auto& r = g->scene_->roots_;
    return static_cast<int>(std::find(r.begin(), r.end(), g) - r.begin());
  }
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // Clamped after the removal, so with three siblings the valid range is 0 to 2, and 2 appends
    // at the end.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
    return;
  }
  GameObject* g = &gameObject();
  if (!g->scene_) return;
  auto& r = g->scene_->roots_;
  r.erase(std::find(r.begin(), r.end(), g));
  index = std::clamp(index, 0, static_cast<int>(r.size()));
  r.insert(r.begin() + index, g);
}

// The huge index relies on the clamp in SetSiblingIndex to land at the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Takes the first child matching each name and never backtracks: if two children are named A and
// only the second holds B, "A/B" gives null. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().Name() == name) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf is true for the transform itself, so parenting to itself is refused here too.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("SetParent: cannot parent an object under its own descendant", this);
    return;
  }
  GameObject& self = gameObject();
  Scene* scene = self.scene_;
  if (parent && parent->gameObject().scene_ != scene) {
    Log::Error("SetParent: the new parent belongs to another scene or to no scene", this);
    return;
  }
  // The world pose must be read while the old parent is still linked, since it is derived through
  // parent_.
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();

  // Move ownership from the old owner to the new one.
  std::unique_ptr<GameObject> owned;
  if (parent_) owned = parent_->gameObject().ReleaseChild(self);
  else if (scene) owned = scene->DetachRoot(self);
  if (!owned) {
    Log::Error("SetParent: a free root object can only be placed through Scene::Adopt or AddChild", this);
    return;
  }
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
    parent->gameObject().owned_.push_back(std::move(owned));
  } else {
    scene->AttachRoot(std::move(owned));
  }
  if (worldPositionStays) {
    // Rotation and position are solved against the new parent, already set in parent_.
    SetRotation(wr);
    Vec3 ps = parent ? parent->LossyScale() : Vec3(1);
    // Undoes the new parent's scale per axis: world scale 6 under a parent of 2 gives local 3. A
    // zero parent axis would divide by zero, so the world value is kept there.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    SetPosition(wp);
  }
  // With the flag cleared, MarkDirty does its full walk and OnPoseChanged runs on the final pose,
  // even if the setters above already left this transform dirty.
  dirty_ = false;
  MarkDirty();
  if (scene) self.RefreshActiveState();
}

}  // namespace engine
