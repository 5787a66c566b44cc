// GradientSky: gives the gradient sky on its own object a fixed gradient when the object is created.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/gradient_sky_camera.h"

namespace MatEditor {

class GradientSky : public engine::Component {
 public:
  engine::Gradient gradient;                                 // the sky, bottom (0) to top (1)
  engine::Ref<engine::GradientSkyCamera> gradientSkyCamera;  // found on this object

  void Visit(engine::FieldVisitor& v) override;  // gradient
  void OnCreate() override;
};

}  // namespace MatEditor
