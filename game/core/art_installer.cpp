/*
 * Loads and saves the shared art as named fields, and hands the sky gradient to the main camera's
 * sky; Apply leaves the fonts and emoji alone.
 */
#include "game/core/art_installer.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/render/gradient_sky_camera.h"

ENGINE_REGISTER_ASSET(ArtInstaller);

void ArtInstaller::Visit(engine::FieldVisitor& v) {
  v.Field("GradientSky", GradientSky);
  v.Field("LanguageFonts", LanguageFonts);
  v.Field("PositiveEmoji", PositiveEmoji);
  v.Field("NegativeEmoji", NegativeEmoji);
}

void ArtInstaller::Apply(engine::Scene& scene) const {
  engine::GameObject* camera = scene.FindWithTag(kMainCameraTag);
  if (!camera) return;
  auto* sky = camera->GetComponent<engine::GradientSkyCamera>();
  if (!sky) return;
  sky->SetGradient(GradientSky);
  // The cached gradient gets the same value, so it does not keep the colours from before an edit.
  sky->SetCachedGradient(GradientSky);
}
