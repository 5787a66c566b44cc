/*
 * Hands a gradient set in content to the sky camera on the same object, once, at creation.
 */
#include "game/mat_editor/gradient_sky.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace MatEditor {

ENGINE_REGISTER_COMPONENT(MatEditor::GradientSky);

// Only the gradient is visited; the camera reference is looked up anew in OnCreate.
void GradientSky::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("gradient", gradient);
}

void GradientSky::OnCreate() {
  gradientSkyCamera = GetComponent<engine::GradientSkyCamera>();
  if (engine::GradientSkyCamera* sky = gradientSkyCamera.Get()) sky->SetGradient(gradient);
  else engine::Log::Error("GradientSky: no GradientSkyCamera on this object", this);
}

}  // namespace MatEditor
