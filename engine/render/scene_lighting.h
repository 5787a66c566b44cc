// SceneLighting: a scene's ambient light and fog, set while the component is active.
//   ambient: a hemisphere, `skyAmbient` on faces turned up, `groundAmbient` on faces turned down;
//   fog: from `fogStart` to full `fogColor` at `fogEnd` camera units (off when fogEnd <= fogStart).
// With `fogFromSky` the fog takes the main camera's sky gradient at `fogSkyTime` every frame, so a
// pattern that changes the sky changes the haze with it and the far sea melts into the sky.
// With `lightFromSky` the sun and the ambient dim with the sky: by the brightness of the sky's top
// against `daySky` (never below `nightLight`), so a night pattern is lit like a night.
// Content: {"type": "SceneLighting", "skyAmbient": "#8FB8D8", "groundAmbient": "#C8B48C",
//           "fogStart": 60, "fogEnd": 150, "fogFromSky": true, "fogSkyTime": 0}
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class SceneLighting : public Component {
 public:
  void Visit(FieldVisitor& v) override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnAfterFrame() override;

  Color skyAmbient{0.52f, 0.62f, 0.72f, 1};
  Color groundAmbient{0.62f, 0.55f, 0.45f, 1};
  Color fogColor{0.8f, 0.92f, 0.98f, 1};
  float fogStart = 60;
  float fogEnd = 150;
  bool fogFromSky = true;
  float fogSkyTime = 0;
  bool lightFromSky = false;
  Color daySky{0.486f, 0.776f, 0.941f, 1};  // the top of the day sky (#7CC6F0)
  float nightLight = 0.5f;                  // the dimmest the light gets

  // The share of full light for the current sky (1 without a sky or with lightFromSky off).
  float SkyLight() const;

  void Apply();  // pushes the values to RenderSettings (and dims the sun) now

 private:
  float sunBase_ = -1;  // the sun's own intensity, before dimming
};

}  // namespace engine
