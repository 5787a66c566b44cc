// RenderUnit: one studio of the model render manager. A studio is a camera (on its child "Camera")
// and a model, kept apart from the scene, drawing into a render texture that UI images show.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"

#include <memory>

class RenderUnit : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;  // renderCamera

  engine::Camera* RenderCamera() const { return renderCamera.Get(); }
  void SetRenderCamera(engine::Camera* camera) { renderCamera = camera; }
  // The texture the studio draws into; null until Initialize.
  engine::RenderTexture* RenderTexture() const { return renderTexture_.get(); }
  const std::shared_ptr<engine::RenderTexture>& RenderTexturePtr() const { return renderTexture_; }
  // The model shown in the studio; null until Initialize (or once the model is gone).
  engine::GameObject* RenderModel() const { return renderModel_.Get(); }

  // Sets the texture and the model.
  void Initialize(std::shared_ptr<engine::RenderTexture> renderTexture, engine::GameObject* renderModel);
  // Activates or deactivates the studio object: its camera starts or stops drawing; the texture keeps
  // the last picture.
  void ToggleRender(bool active);

 private:
  engine::Ref<engine::Camera> renderCamera;
  std::shared_ptr<engine::RenderTexture> renderTexture_;
  engine::Ref<engine::GameObject> renderModel_;
};
