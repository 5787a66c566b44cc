// Material: how a surface is drawn. Lit surfaces take the scene's directional light and ambient
// light (Lambert, per vertex normal: flat when the mesh's faces are split); unlit ones show colour x
// texture as is. Transparent ones blend with straight alpha, after the opaque ones, far to near.
// Content: {"type": "Material", "lit": true, "color": [r, g, b, a], "texture": "Art/x.png",
// "transparent": false}; the sea: {"type": "Material", "shader": "Water", "color": "#1F7FB8",
// "shallowColor": "#7FDCE6", "foamColor": "#F4FBFF"}.
#pragma once

#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "engine/serialize/asset.h"

#include <memory>
#include <string>

namespace engine {

// How a material is shaded. Water moves its vertices with the sea's waves, colours itself by the
// distance to the shore (deep `color`, `shallowColor` near land, a `foamColor` ring at the beach),
// and sparkles and brightens at grazing angles.
enum class MaterialShader { Standard, Water };
template <>
struct EnumNames<MaterialShader> {
  static std::vector<std::string_view> Get() { return {"Standard", "Water"}; }
};

class Material : public Asset {
 public:
  Material() = default;
  Material(const Material& other);  // a copy: same values, own identity, no asset path
  Material& operator=(const Material& other) = delete;

  void Visit(FieldVisitor& v) override;

  std::string name;           // shown in logs; a renderer's own copy is "<name> (Instance)"
  bool lit = true;            // false: colour x texture, no lighting
  Color color{1, 1, 1, 1};    // multiplies the texture and the mesh's vertex colours
  AssetRef<Texture> texture;  // none = white
  Vec2 textureScale{1, 1};    // uv = uv * scale + offset
  Vec2 textureOffset{0, 0};
  bool transparent = false;    // alpha blending, drawn after opaque surfaces, no depth writes
  bool doubleSided = false;    // draw back faces too (thin fins, the vision cone)
  Color emission{0, 0, 0, 1};  // added after lighting (rgb)
  int renderQueue = 0;         // within opaque or transparent, lower draws first
  MaterialShader shader = MaterialShader::Standard;
  Color shallowColor{0.5f, 0.86f, 0.9f, 1};  // water only
  Color foamColor{0.96f, 0.98f, 1, 1};       // water only

  static std::shared_ptr<Material> Make(Color color, bool lit = true, bool transparent = false);
  // The renderer's default: lit white, used where a sub-mesh has no material.
  static const std::shared_ptr<Material>& Default();
};

}  // namespace engine
