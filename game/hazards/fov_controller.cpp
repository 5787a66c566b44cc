/*
 * Switches a shark's cones as a group through the active state of their objects. OnFirstFrame ties
 * every cone's OnCargoFind to DisableFov, and the group then stays off until FovEnable is called.
 */
#include "game/hazards/fov_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/hazards/field_of_view.h"

ENGINE_REGISTER_COMPONENT(FoVController);

void FoVController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_fieldOfViews", _fieldOfViews);
}

void FoVController::OnFirstFrame() {
  for (auto& fov : _fieldOfViews)
    if (fov) fov->OnCargoFind.Add({this, &FoVController::DisableFov});
  // An idle shark (an authoring error, already logged) has switched its cones off: they stay off.
  if (off_) return;
  FovEnable();
}

void FoVController::FovEnable() {
  off_ = false;
  for (auto& fov : _fieldOfViews)
    if (fov) fov->gameObject().SetActive(true);
}

// On a sighting this runs inside that cone's own FindVisibleTargets.
void FoVController::DisableFov() {
  off_ = true;
  for (auto& fov : _fieldOfViews)
    if (fov) fov->gameObject().SetActive(false);
}
