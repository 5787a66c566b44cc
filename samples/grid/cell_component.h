// CellComponent: what a grid cell holds: it makes sure its object has a box collider. ArcadeCollider
// and ArcadeRigidbody build on it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class BoxCollider;
}

class CellComponent : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;  // _position
  void OnActivate() override { Init(); }
  // Takes the box collider on this object, adding one when there is none.
  virtual void Init();
  void SetPosition(const engine::Vec3& pos) { _position = pos; }

  engine::BoxCollider* BoxColliderOf() const;

 protected:
  engine::Vec3 _position{0};
  engine::Ref<engine::BoxCollider> _boxCollider;
};
