#include "samples/grid/rotate_object.h"

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(RotateObject);

void RotateObject::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("rotateSpeed", rotateSpeed);
  v.Field("rotateVector", rotateVector);
}

void RotateObject::OnFrame() {
  // About its own axes: the turn is applied on the object's side of its rotation.
  const engine::Quat turn = engine::EulerToQuat(rotateVector * rotateSpeed * engine::Time::DeltaTime());
  transform().SetLocalRotation(transform().LocalRotation() * turn);
}
