// Light: the scene's directional light (the first active and enabled one is used), shining along its
// transform's forward. Ambient light is global (RenderSettings).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <memory>

namespace engine {

class Light : public Component {
 public:
  Light() = default;
  void Visit(FieldVisitor& v) override;  // "color", "intensity"
  void OnActivate() override;
  void OnDeactivate() override;

  Color color{0.78f, 0.75f, 0.7f, 1};  // warm sun; with the default ambient a face turned to it shows its colour
  float intensity = 1;

 private:
  bool registered_ = false;
};

class Texture;

// Scene-wide lighting settings (the SceneLighting component sets them from a scene).
class RenderSettings {
 public:
  // Ambient light added to every lit surface. A hemisphere: faces turned up get the sky colour,
  // faces turned down the ground colour, the rest a blend, so shadow sides keep their shape.
  static Color AmbientLight();           // the sky half; default (0.36, 0.4, 0.48), a cool sky fill
  static Color GroundAmbient();          // the ground half; the same as the sky by default
  static void SetAmbientLight(Color c);  // both halves: a flat ambient
  static void SetHemisphere(Color sky, Color ground);

  // Distance fog towards `color`, from `start` to full at `end` (camera distance). Off when end <= start.
  static void SetFog(Color color, float start, float end);
  static Color FogColor();
  static float FogStart();
  static float FogEnd();

  // The water's map of distance to the shore (WaterSurface bakes it): texture R = distance / the
  // map's range, over the world rectangle x in [rect.x, rect.x + rect.z), z in [rect.y, rect.y + rect.w).
  static void SetShoreMap(std::shared_ptr<Texture> map, Vec4 rect);
  static const std::shared_ptr<Texture>& ShoreMap();
  static Vec4 ShoreRect();

  static void Reset();  // defaults (tests, a new scene)
};

}  // namespace engine
