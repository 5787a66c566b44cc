/*
 * Applies the stored settings on request: the trigger flag goes to the box collider, or nowhere
 * while there is none, and the size becomes the object's local scale.
 */
#include "samples/grid/arcade_collider.h"

#include "engine/core/field_visitor.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/box_collider.h"

ENGINE_REGISTER_COMPONENT(ArcadeCollider);

void ArcadeCollider::Visit(engine::FieldVisitor& v) {
  CellComponent::Visit(v);
  v.Field("_isTrigger", _isTrigger);
  v.Field("_size", _size);
}

void ArcadeCollider::SetTriggerCollider() {
  if (_boxCollider) _boxCollider->SetIsTrigger(_isTrigger);
}

void ArcadeCollider::SetSize() { transform().SetLocalScale(_size); }
