/*
 * Registers lights with their scene's RenderSystem while they are active, and holds the lighting,
 * fog and shore map values that are shared by the whole process. The RenderSettings accessors all
 * go through one Settings object, so a change outlives the scene that made it until it is
 * overwritten or Reset runs.
 */
#include "engine/render/light.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
const Color kDefaultAmbient(0.36f, 0.4f, 0.48f, 1);
struct Settings {
  Color sky = kDefaultAmbient, ground = kDefaultAmbient;
  Color fog{0.8f, 0.92f, 0.98f, 1};
  // Equal start and end mean fog is off by default.
  float fogStart = 0, fogEnd = 0;
  std::shared_ptr<Texture> shore;
  Vec4 shoreRect{0, 0, 1, 1};
};
Settings& S() {
  static Settings s;
  return s;
}
}  // namespace

void Light::Visit(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("intensity", intensity);
}

void Light::OnActivate() {
  // The flag keeps a repeated activation from adding the same light twice.
  if (Scene* s = gameObject().GetScene(); s && !registered_) {
    s->System<RenderSystem>().Add(this);
    registered_ = true;
  }
}

void Light::OnDeactivate() {
  if (Scene* s = gameObject().GetScene(); s && registered_) s->System<RenderSystem>().Remove(this);
  // Cleared even when there is no scene, so a later activation can register again.
  registered_ = false;
}

Color RenderSettings::AmbientLight() { return S().sky; }
Color RenderSettings::GroundAmbient() { return S().ground; }
void RenderSettings::SetAmbientLight(Color c) { S().sky = S().ground = c; }
void RenderSettings::SetHemisphere(Color sky, Color ground) {
  S().sky = sky;
  S().ground = ground;
}
void RenderSettings::SetFog(Color color, float start, float end) {
  S().fog = color;
  S().fogStart = start;
  S().fogEnd = end;
}
Color RenderSettings::FogColor() { return S().fog; }
float RenderSettings::FogStart() { return S().fogStart; }
float RenderSettings::FogEnd() { return S().fogEnd; }
void RenderSettings::SetShoreMap(std::shared_ptr<Texture> map, Vec4 rect) {
  S().shore = std::move(map);
  S().shoreRect = rect;
}
const std::shared_ptr<Texture>& RenderSettings::ShoreMap() { return S().shore; }
Vec4 RenderSettings::ShoreRect() { return S().shoreRect; }
// Assigning a fresh Settings also drops the shared reference to the shore map.
void RenderSettings::Reset() { S() = Settings(); }

ENGINE_REGISTER_COMPONENT(Light);

}  // namespace engine
