// GradientSkyCamera: on a camera's object, draws a vertical colour gradient behind the scene (the
// camera's clear mode Sky). Gradient time 0 is the bottom of the viewport and 1 its top.
// `cachedGradient` is the copy that content tools and the pattern switcher keep beside the live one;
// the sky is drawn from `gradient`, re-baked whenever it differs from what was baked last.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <memory>

namespace engine {

class Texture;

class GradientSkyCamera : public Component {
 public:
  GradientSkyCamera();

  void Visit(FieldVisitor& v) override;  // "gradient", "cachedGradient"

  Gradient gradient;        // the sky, bottom (0) to top (1)
  Gradient cachedGradient;  // kept beside it; set both when switching skies

  void SetGradient(const Gradient& g) { gradient = g; }
  void SetCachedGradient(const Gradient& g) { cachedGradient = g; }

  // A 1 x 256 texture of `gradient` (bottom row = time 0), re-baked when the gradient changed.
  const Texture& SkyTexture();

 private:
  std::shared_ptr<Texture> sky_;
  Gradient baked_;
  bool everBaked_ = false;
};

}  // namespace engine
