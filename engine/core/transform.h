// Transform: local position, rotation and scale under an optional parent, with cached world pose.
// Every change bumps a global version so that the physics and render sides see moves without any call.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <vector>

namespace engine {

enum class Space { Self, World };

class Transform : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  void Visit(FieldVisitor& v) override;

  // Local pose.
  const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  const Quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(EulerToQuat(e)); }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);

  // World pose.
  Vec3 Position() const;
  void SetPosition(const Vec3& p);
  Quat Rotation() const;
  void SetRotation(const Quat& q);
  Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(EulerToQuat(e)); }
  Vec3 LossyScale() const;
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }

  // Points, directions (rotation only) and vectors (rotation and scale) between spaces.
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
  Vec3 TransformVector(const Vec3& v) const;

  void Translate(const Vec3& delta, Space space = Space::Self);
  void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

  // Hierarchy.
  Transform* Parent() const { return parent_; }
  // With worldPositionStays the world pose is kept; else the local pose is.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  Transform* Root();
  bool IsChildOf(const Transform& other) const;  // true for itself too
  // A descendant by a relative path "A/B/C" of child names.
  Transform* Find(std::string_view path) const;

  // Increases every time this transform's world pose may have changed.
  uint64_t Version() const { return version_; }
  // The latest version handed to any transform: unchanged means nothing moved anywhere.
  static uint64_t GlobalVersion();

 protected:
  virtual void OnPoseChanged() {}  // a RectTransform recomputes its layout here

 private:
  friend class GameObject;
  friend class Scene;
  void MarkDirty();

  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Mat4 world_{1};
  mutable Quat worldRotation_{1, 0, 0, 0};  // Rotation(), computed with world_
  mutable bool dirty_ = true;
  uint64_t version_ = 1;
};

}  // namespace engine
