/*
 * Joins the cones of one shark into a single switch: a sighting by any listed cone reaches
 * DisableFov through OnCargoFind, and Shark::Init turns them back on through FovEnable.
 */
#include "game/hazards/fov_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/hazards/field_of_view.h"
#include "game/hazards/shark.h"

ENGINE_REGISTER_COMPONENT(FoVController);

void FoVController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_fieldOfViews", _fieldOfViews);
}

void FoVController::OnFirstFrame() {
  // Listening starts before FovEnable below, so a sighting right after the switch-on is already
  // handled.
  for (auto& fov : _fieldOfViews)
    if (fov) fov->OnCargoFind.Add({this, &FoVController::DisableFov});
  // An idle shark (an authoring error, already logged) keeps its cones off.
  if (Shark* shark = GetComponent<Shark>(); shark && shark->Idle()) return;
  FovEnable();
}

void FoVController::FovEnable() {
  for (auto& fov : _fieldOfViews)
    if (fov) fov->gameObject().SetActive(true);
}

void FoVController::DisableFov() {
  for (auto& fov : _fieldOfViews)
    if (fov) fov->gameObject().SetActive(false);
}
