/*
 * Finds or adds the box collider in Init, which runs on activation; looking for one first keeps
 * repeated activations from piling up colliders. BoxColliderOf gives null until then.
 */
#include "samples/grid/cell_component.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/box_collider.h"

ENGINE_REGISTER_COMPONENT(CellComponent);

void CellComponent::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_position", _position);
}

void CellComponent::Init() {
  _boxCollider = GetComponent<engine::BoxCollider>();
  if (!_boxCollider) _boxCollider = &gameObject().AddComponent<engine::BoxCollider>();
}
engine::BoxCollider* CellComponent::BoxColliderOf() const { return _boxCollider.Get(); }
