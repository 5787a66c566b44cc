// SceneLighting: a scene's ambient light and fog, set while the component is active.
//   ambient: a hemisphere, `skyAmbient` on faces turned up, `groundAmbient` on faces turned down;
//   fog: from `fogStart` to full `fogColor` at `fogEnd` camera units (off when fogEnd <= fogStart).
// With `fogFromSky` the fog takes the main camera's sky gradient at `fogSkyTime` every frame, so a
// pattern that changes the sky changes the haze with it and the far sea melts into the sky.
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

  void Apply();  // pushes the values to RenderSettings now
};

}  // namespace engine
