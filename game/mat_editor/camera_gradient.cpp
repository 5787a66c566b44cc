/*
 * Links the sky camera to the material selector's pattern index. Creation finds the camera,
 * subscribes ChangeGrad to the selector and applies the current index; later changes arrive
 * through the callback until destruction removes it.
 */
#include "game/mat_editor/camera_gradient.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/mat_editor/material_selector.h"

namespace MatEditor {

ENGINE_REGISTER_COMPONENT(MatEditor::MatEditorExtenshion_CameraGradient);

void MatEditorExtenshion_CameraGradient::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("gradientPatterns", gradientPatterns);
  v.Field("gradCam", gradCam);
}

void MatEditorExtenshion_CameraGradient::OnCreate() {
  if (!gradCam) gradCam = GetComponent<engine::GradientSkyCamera>();
  MaterialSelector* selector = MaterialSelector::Self();
  if (!selector) {
    engine::Log::Error("MatEditorExtenshion_CameraGradient: the scene has no MaterialSelector; the sky stays as it is", this);
    return;
  }
  selector->OnSelectedIndexChangeHandler.Subscribe({this, &MatEditorExtenshion_CameraGradient::ChangeGrad});
  // Remembers which selector holds the callback, so OnDestroy unsubscribes from that one; it stays
  // unset when no selector was found.
  following_ = selector;
  // The index may have been set before the subscription, so the present one is applied by hand.
  ChangeGrad(selector->selectedIndex);
}

// The selector may outlive this camera (or the other way round): the callback must not outlive us.
void MatEditorExtenshion_CameraGradient::OnDestroy() {
  if (MaterialSelector* selector = following_.Get())
    selector->OnSelectedIndexChangeHandler.Unsubscribe({this, &MatEditorExtenshion_CameraGradient::ChangeGrad});
  following_.Reset();
}

void MatEditorExtenshion_CameraGradient::ChangeGrad(int selIndex) {
  engine::GradientSkyCamera* sky = gradCam.Get();
  // With 4 gradients, indices 0 to 3 change the sky; -1 or 4 leaves the last gradient showing.
  if (!sky || selIndex < 0 || selIndex >= static_cast<int>(gradientPatterns.size())) return;
  sky->SetGradient(gradientPatterns[static_cast<size_t>(selIndex)]);
  sky->SetCachedGradient(gradientPatterns[static_cast<size_t>(selIndex)]);
}

}  // namespace MatEditor
