// Colliders: the shapes the physics world sees. A collider takes its object's transform (position,
// rotation, lossy scale) and layer; `center` is in the object's local space and sizes are in local
// units, scaled by the transform. Moving, scaling, activating, deactivating, enabling or disabling
// needs no call: the physics world picks the change up at its next step, or before the next query.
//
// A collider on the same object as a Rigidbody is part of that body (triggers and meshes excepted).
// Every other collider is static: it follows its transform, but nothing pushes it. Colliders of one
// object never touch each other, nor trigger each other.
//
// Bad sizes (zero or negative) are clamped to kMinSize with a warning that names the object.
#pragma once

#include "engine/core/aabb.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace engine {

class PhysicsWorld;
class Rigidbody;

enum class ColliderKind { Box, Sphere, Capsule, Mesh, Cylinder };

// A shape in local units (before the transform's scale), already validated.
struct ColliderShape {
  ColliderKind kind = ColliderKind::Box;
  Vec3 center{0};
  Vec3 size{1};       // box: edge lengths; sphere: (radius, -, -); capsule, cylinder: (radius, total height, -)
  int direction = 1;  // capsule and cylinder axis: 0 x, 1 y, 2 z
  uint64_t meshVersion = 0;
  bool operator==(const ColliderShape&) const = default;
};

// The shape in world units: sizes times the absolute lossy scale (a sphere takes the largest axis, a
// capsule's radius the largest of the two cross axes), the centre times the signed scale, every size
// at least Collider::kMinSize.
ColliderShape ScaledShape(const ColliderShape& local, const Vec3& lossyScale);

// Where a collider's shape is now (debug drawing, tools): the shape in world units centred on
// `position` and turned by `rotation`. A mesh's vertices stay relative to its object's origin, so
// for a mesh `position` is that origin.
struct ColliderPose {
  ColliderShape shape;
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

class Collider : public Component {
 public:
  static constexpr float kMinSize = 1e-3f;  // units; the smallest size a shape is built with

  Collider() = default;
  ~Collider() override;

  void Visit(FieldVisitor& v) override;  // center, isTrigger

  const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& c) { center_ = c; }
  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger) { isTrigger_ = trigger; }

  virtual ColliderKind Kind() const = 0;
  // The shape to build: sizes clamped (with one warning per bad value, naming the object).
  ColliderShape Shape() const;

  // The body this collider is part of right now (null for static colliders, triggers and meshes).
  Rigidbody* AttachedRigidbody() const;
  // True while the physics world holds this collider (active, enabled, built).
  bool InWorld() const;

  // The shape as triangles in world space, appended to a triangle list (navigation bake, debug
  // drawing). Curved shapes are approximated; the winding faces outwards.
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<uint32_t>& indices) const;
  // The world-space box around the shape, as of now.
  Aabb WorldBounds() const;
  // The shape and its world pose, as of now.
  ColliderPose WorldPose() const;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  // The shape as authored, before clamping.
  virtual ColliderShape RawShape() const = 0;
  // Triangles of the scaled shape (world units, centre included) relative to the object's origin and
  // axes, before the transform's rotation and position.
  virtual void AppendLocalTriangles(const ColliderShape& scaled, const Vec3& lossyScale, std::vector<Vec3>& vertices,
                                    std::vector<uint32_t>& indices) const = 0;

 private:
  friend class PhysicsWorld;
  Vec3 center_{0};
  bool isTrigger_ = false;

  // The world's handle: slot + 1 (0 = none) and the slot's generation; a stale one reads as none.
  PhysicsWorld* world_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t slotGeneration_ = 0;
  mutable ColliderShape warnedShape_{};  // the last bad shape warned about (warn once per value)
  mutable bool warned_ = false;
};

}  // namespace engine
