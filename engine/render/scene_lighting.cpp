/*
 * Pushes a scene's ambient and fog into RenderSettings and dims the main light with the sky.
 * Apply() does the work: once on activation, then, with graphics available, after every frame
 * while the fog or the light follows the sky. With neither following, a field changed later takes
 * effect only when Apply() is called.
 */
#include "engine/render/scene_lighting.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/gradient_sky_camera.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"

#include <algorithm>

namespace engine {

void SceneLighting::Visit(FieldVisitor& v) {
  v.Field("skyAmbient", skyAmbient);
  v.Field("groundAmbient", groundAmbient);
  v.Field("fogColor", fogColor);
  v.Field("fogStart", fogStart);
  v.Field("fogEnd", fogEnd);
  v.Field("fogFromSky", fogFromSky);
  v.Field("fogSkyTime", fogSkyTime);
  v.Field("lightFromSky", lightFromSky);
  v.Field("daySky", daySky);
  v.Field("nightLight", nightLight);
}

namespace {
float Luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
GradientSkyCamera* MainSky() {
  Camera* cam = Camera::Main();
  return cam ? cam->GetComponent<GradientSkyCamera>() : nullptr;
}
}  // namespace

float SceneLighting::SkyLight() const {
  GradientSkyCamera* sky = lightFromSky ? MainSky() : nullptr;
  if (!sky) return 1;
  // The floor keeps a black daySky from dividing by zero. The default has a luminance of about
  // 0.726, so a sky top at 0.363 gives 0.5, and a darker one stops at the default nightLight, 0.5.
  float day = std::max(1e-3f, Luminance(daySky));
  // nightLight is clamped first because std::clamp needs a low bound that is not above the high
  // one.
  return std::clamp(Luminance(sky->gradient.Evaluate(1)) / day, std::clamp(nightLight, 0.f, 1.f), 1.f);
}

void SceneLighting::OnActivate() { Apply(); }

void SceneLighting::OnDeactivate() {
  RenderSettings::SetAmbientLight(Color(0.36f, 0.4f, 0.48f, 1));
  RenderSettings::SetFog(fogColor, 0, 0);
  if (sunBase_ >= 0 && HasGameObject() && gameObject().GetScene())
    if (Light* sun = gameObject().GetScene()->System<RenderSystem>().MainLight()) sun->intensity = sunBase_;
  sunBase_ = -1;
}

void SceneLighting::OnAfterFrame() {
  if ((fogFromSky || lightFromSky) && Graphics::Available()) Apply();  // headless nobody sees the haze
}

void SceneLighting::Apply() {
  const float k = SkyLight();
  auto dim = [k](Color c) { return Color(c.r * k, c.g * k, c.b * k, c.a); };
  RenderSettings::SetHemisphere(dim(skyAmbient), dim(groundAmbient));
  if (lightFromSky && HasGameObject() && gameObject().GetScene())
    if (Light* sun = gameObject().GetScene()->System<RenderSystem>().MainLight()) {
      // Remember the undimmed value once and scale from it: at k 0.5 a sun of 2 stays at 1, where
      // scaling the current value would give 1, 0.5, 0.25.
      if (sunBase_ < 0) sunBase_ = sun->intensity;
      sun->intensity = sunBase_ * k;
    }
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
