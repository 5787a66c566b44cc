#include "engine/render/light.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
const Color kDefaultAmbient(0.36f, 0.4f, 0.48f, 1);
Color& Ambient() {
  static Color c = kDefaultAmbient;
  return c;
}
}  // namespace

void Light::Visit(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("intensity", intensity);
}

void Light::OnActivate() {
  if (Scene* s = gameObject().GetScene(); s && !registered_) {
    s->System<RenderSystem>().Add(this);
    registered_ = true;
  }
}

void Light::OnDeactivate() {
  if (Scene* s = gameObject().GetScene(); s && registered_) s->System<RenderSystem>().Remove(this);
  registered_ = false;
}

Color RenderSettings::AmbientLight() { return Ambient(); }
void RenderSettings::SetAmbientLight(Color c) { Ambient() = c; }
void RenderSettings::Reset() { Ambient() = kDefaultAmbient; }

ENGINE_REGISTER_COMPONENT(Light);

}  // namespace engine
