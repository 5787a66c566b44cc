#include "engine/render/scene_lighting.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/gradient_sky_camera.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"

namespace engine {

void SceneLighting::Visit(FieldVisitor& v) {
  v.Field("skyAmbient", skyAmbient);
  v.Field("groundAmbient", groundAmbient);
  v.Field("fogColor", fogColor);
  v.Field("fogStart", fogStart);
  v.Field("fogEnd", fogEnd);
  v.Field("fogFromSky", fogFromSky);
  v.Field("fogSkyTime", fogSkyTime);
}

void SceneLighting::OnActivate() { Apply(); }

void SceneLighting::OnDeactivate() {
  RenderSettings::SetAmbientLight(Color(0.36f, 0.4f, 0.48f, 1));
  RenderSettings::SetFog(fogColor, 0, 0);
}

void SceneLighting::OnAfterFrame() {
  if (fogFromSky && Graphics::Available()) Apply();  // headless nobody sees the haze
}

void SceneLighting::Apply() {
  RenderSettings::SetHemisphere(skyAmbient, groundAmbient);
  Color fog = fogColor;
  if (fogFromSky) {
    if (Camera* cam = Camera::Main())
      if (auto* sky = cam->GetComponent<GradientSkyCamera>()) fog = sky->gradient.Evaluate(fogSkyTime);
  }
  fog.a = 1;
  RenderSettings::SetFog(fog, fogStart, fogEnd);
}

ENGINE_REGISTER_COMPONENT(SceneLighting);

}  // namespace engine
