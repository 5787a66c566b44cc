/*
 * Init first runs the base's, so the object gets a box collider as well as a body; a body already
 * there is reused, and its gravity flag is overwritten by the setting.
 */
#include "samples/grid/arcade_rigidbody.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/rigidbody.h"

ENGINE_REGISTER_COMPONENT(ArcadeRigidbody);

void ArcadeRigidbody::Visit(engine::FieldVisitor& v) {
  CellComponent::Visit(v);
  v.Field("_mass", _mass);
  v.Field("_useGravity", _useGravity);
}

void ArcadeRigidbody::Init() {
  CellComponent::Init();
  rigidbody = GetComponent<engine::Rigidbody>();
  if (!rigidbody) rigidbody = &gameObject().AddComponent<engine::Rigidbody>();
  rigidbody->SetUseGravity(_useGravity);
}
