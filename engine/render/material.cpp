/*
 * Stores a surface's settings, exposes them to field visitors by name, and offers ways to make one
 * in code. The copy constructor and Visit each list the fields by hand, so a new field has to be
 * added to both.
 */
#include "engine/render/material.h"

#include "engine/core/type_registry.h"

namespace engine {

// A copy is a new asset: it does not share the original's path.
Material::Material(const Material& o)  // NOLINT(bugprone-copy-constructor-init)
    : Asset(),
      name(o.name),
      lit(o.lit),
      color(o.color),
      texture(o.texture),
      textureScale(o.textureScale),
      textureOffset(o.textureOffset),
      transparent(o.transparent),
      doubleSided(o.doubleSided),
      emission(o.emission),
      renderQueue(o.renderQueue),
      shader(o.shader),
      shallowColor(o.shallowColor),
      foamColor(o.foamColor) {}

void Material::Visit(FieldVisitor& v) {
  v.Field("name", name);
  v.Field("lit", lit);
  v.Field("color", color);
  v.Field("texture", texture);
  v.Field("textureScale", textureScale);
  v.Field("textureOffset", textureOffset);
  v.Field("transparent", transparent);
  v.Field("doubleSided", doubleSided);
  v.Field("emission", emission);
  v.Field("renderQueue", renderQueue);
  v.Field("shader", shader);
  v.Field("shallowColor", shallowColor);
  v.Field("foamColor", foamColor);
}

// The parameters cover only colour, lighting and blending; the other fields keep their defaults
// until the caller sets them.
std::shared_ptr<Material> Material::Make(Color c, bool isLit, bool isTransparent) {
  auto m = std::make_shared<Material>();
  m->color = c;
  m->lit = isLit;
  m->transparent = isTransparent;
  return m;
}

const std::shared_ptr<Material>& Material::Default() {
  // Built on the first call and shared by every caller, so changing a field through this pointer
  // changes it for all of them.
  static const std::shared_ptr<Material> kDefault = [] {
    auto m = Make(Color(1, 1, 1, 1));
    m->name = "Default";
    return m;
  }();
  return kDefault;
}

ENGINE_REGISTER_ASSET(Material);

}  // namespace engine
