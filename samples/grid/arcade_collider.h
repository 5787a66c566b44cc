// ArcadeCollider: a cell's box collider with its trigger flag and size kept as settings; they reach
// the collider and the object when SetTriggerCollider() and SetSize() apply them.
#pragma once

#include "samples/grid/cell_component.h"

class ArcadeCollider : public CellComponent {
 public:
  void Visit(engine::FieldVisitor& v) override;  // _position, _isTrigger, _size

  void SetIsTrigger(bool trigger) { _isTrigger = trigger; }
  void SetTriggerCollider();  // the box collider's trigger flag = the setting
  const engine::Vec3& Center() const { return _position; }
  void SetCenter(const engine::Vec3& c) { _position = c; }
  const engine::Vec3& Size() const { return _size; }
  void SetSizeValue(const engine::Vec3& s) { _size = s; }
  void SetSize();  // the object's local scale = the size

 private:
  bool _isTrigger = false;
  engine::Vec3 _size{1};
};
