// MatEditorExtenshion_CameraGradient: gives the sky the gradient of the selected pattern, when its
// object is created and on every pattern change. Element k of gradientPatterns is pattern k's sky;
// patterns beyond the list leave the sky as it is.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/gradient_sky_camera.h"

#include <vector>

namespace MatEditor {

class MaterialSelector;

class MatEditorExtenshion_CameraGradient : public engine::Component {
 public:
  std::vector<engine::Gradient> gradientPatterns;  // sky of pattern k
  engine::Ref<engine::GradientSkyCamera> gradCam;  // the sky (set in content; else the one on this object)

  void Visit(engine::FieldVisitor& v) override;  // gradientPatterns, gradCam
  void OnCreate() override;                      // follows the selector and shows the selected pattern's sky
  void OnDestroy() override;                     // stops following

  void ChangeGrad(int selIndex);

 private:
  engine::Ref<MaterialSelector> following_;
};

}  // namespace MatEditor
