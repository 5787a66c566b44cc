// Camera: draws the objects whose layer is in its culling mask, from its transform's pose (looking
// along +z, up +y), into its target render texture or the screen target. Cameras of a frame draw in
// increasing depth; the viewport is a rect of the target in fractions (0..1).
// Clearing: the gradient sky when a GradientSkyCamera is on the same object and enabled and the
// clear mode is Sky, else the background colour (SolidColor), only depth, or nothing.
#pragma once

#include "engine/core/camera_math.h"
#include "engine/core/component.h"
#include "engine/core/field_visitor.h"
#include "engine/core/math.h"
#include "engine/core/rect.h"

#include <memory>

namespace engine {

class RenderTexture;

enum class CameraProjection { Perspective, Orthographic };
enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };

template <>
struct EnumNames<CameraProjection> {
  static std::vector<std::string_view> Get() { return {"Perspective", "Orthographic"}; }
};
template <>
struct EnumNames<CameraClear> {
  static std::vector<std::string_view> Get() { return {"Sky", "SolidColor", "DepthOnly", "Nothing"}; }
};

class Camera : public Component {
 public:
  Camera() = default;

  void Visit(FieldVisitor& v) override;
  void OnActivate() override;
  void OnDeactivate() override;

  // The first active and enabled camera tagged "MainCamera" in the active scene, else null.
  static Camera* Main();

  CameraProjection Projection() const { return projection_; }
  void SetProjection(CameraProjection p) { projection_ = p; }
  bool Orthographic() const { return projection_ == CameraProjection::Orthographic; }
  float FieldOfView() const { return fieldOfView_; }  // degrees, vertical
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float OrthographicSize() const { return orthographicSize_; }  // half the view height, units
  void SetOrthographicSize(float s) { orthographicSize_ = s; }
  float NearClipPlane() const { return near_; }
  void SetNearClipPlane(float d) { near_ = d; }
  float FarClipPlane() const { return far_; }
  void SetFarClipPlane(float d) { far_ = d; }

  CameraClear ClearFlags() const { return clear_; }
  void SetClearFlags(CameraClear c) { clear_ = c; }
  const Color& BackgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& c) { background_ = c; }

  LayerMask CullingMask() const { return cullingMask_; }
  void SetCullingMask(LayerMask m) { cullingMask_ = m; }
  float Depth() const { return depth_; }  // draw order among cameras
  void SetDepth(float d) { depth_ = d; }

  RenderTexture* TargetTexture() const { return target_.get(); }
  const std::shared_ptr<RenderTexture>& TargetTexturePtr() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }

  const Rect& ViewportRect() const { return viewport_; }  // fractions of the target
  void SetViewportRect(const Rect& r) { viewport_ = r; }
  // The viewport in pixels of the target (the render texture, else the screen).
  Rect PixelRect() const;
  int PixelWidth() const { return static_cast<int>(PixelRect().width); }
  int PixelHeight() const { return static_cast<int>(PixelRect().height); }
  float Aspect() const;  // viewport width / height

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;

  // Pixels in the target (bottom-left origin); z = distance in front of the camera in world units.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;   // z = distance in front of the camera
  Vec3 WorldToViewportPoint(const Vec3& world) const;  // x, y in 0..1 of the viewport
  ViewRay ScreenPointToRay(const Vec2& screen) const;

  // Draws this camera once now into its target (tools, captures); a no-op without GL.
  void Render();

 private:
  CameraProjection projection_ = CameraProjection::Perspective;
  float fieldOfView_ = 60, orthographicSize_ = 5, near_ = 0.3f, far_ = 1000;
  CameraClear clear_ = CameraClear::Sky;
  Color background_{0.19f, 0.30f, 0.47f, 1};
  LayerMask cullingMask_;
  float depth_ = 0;
  std::shared_ptr<RenderTexture> target_;
  Rect viewport_{0, 0, 1, 1};
  bool registered_ = false;
};

}  // namespace engine
