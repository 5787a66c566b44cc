/*
 * Exposes the free flag as a field and sizes the cell through its local scale, which also scales
 * whatever is parented to it.
 */
#include "samples/grid/cell.h"

#include "engine/core/field_visitor.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(Cell);

void Cell::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("IsFree", IsFree);
}

void Cell::SetSize(const engine::Vec3& newSize) { transform().SetLocalScale(newSize); }
