// ArcadeRigidbody: a cell component that also makes sure its object has a rigid body, taking the
// gravity setting when it starts. Mass and UseGravity are settings only: the body takes the gravity
// flag at Init and the mass never (as the component has always behaved).
#pragma once

#include "engine/core/action.h"
#include "engine/core/object.h"
#include "samples/grid/cell_component.h"

namespace engine {
class Rigidbody;
}
class ArcadeCollider;

class ArcadeRigidbody : public CellComponent {
 public:
  engine::Ref<engine::Rigidbody> rigidbody;
  engine::Action<ArcadeCollider*> CollisionEnter, CollisionExit;

  void Visit(engine::FieldVisitor& v) override;  // _position, _mass, _useGravity
  void Init() override;

  float Mass() const { return _mass; }
  void SetMass(float m) { _mass = m; }
  bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool g) { _useGravity = g; }
  void Move(const engine::Vec3&) {}

 private:
  float _mass = 1;
  bool _useGravity = true;
};
