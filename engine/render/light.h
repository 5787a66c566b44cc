// Light: the scene's directional light (the first active and enabled one is used), shining along its
// transform's forward. Ambient light is global (RenderSettings).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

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

// Scene-wide lighting settings.
class RenderSettings {
 public:
  static Color AmbientLight();               // added to every lit surface; default (0.36, 0.4, 0.48), a cool sky fill
  static void SetAmbientLight(Color c);
  static void Reset();                       // defaults (tests)
};

}  // namespace engine
