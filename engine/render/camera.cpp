/*
 * Turns a scene object's transform and the camera's lens, viewport and target settings into
 * matrices, pixel rects and point conversions. The conversions go through PixelRect and both
 * matrices, so a change of target size or viewport shifts their results at once; nothing is
 * cached. Activation enters the camera in its scene's RenderSystem, the list that Main searches
 * and the frame's render pass draws from. Render draws one camera outside that pass.
 */
#include "engine/render/camera.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/render/device.h"
#include "engine/render/graphics.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"

namespace engine {

void Camera::Visit(FieldVisitor& v) {
  v.Field("projection", projection_);
  v.Field("fieldOfView", fieldOfView_);
  v.Field("orthographicSize", orthographicSize_);
  v.Field("nearClipPlane", near_);
  v.Field("farClipPlane", far_);
  v.Field("clearFlags", clear_);
  v.Field("backgroundColor", background_);
  v.Field("cullingMask", cullingMask_);
  v.Field("depth", depth_);
  // Loading fills the temporary reference, so the target is copied back only then; saving leaves
  // it untouched.
  AssetRef<RenderTexture> target(target_);
  v.Field("targetTexture", target);
  if (v.IsLoading()) target_ = target.Shared();
  Vec4 rect(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
  v.Field("viewport", rect);
  if (v.IsLoading()) viewport_ = Rect{rect.x, rect.y, rect.z, rect.w};
}

void Camera::OnActivate() {
  // The flag keeps a repeated activation from adding the camera twice. Without a scene it stays
  // false, so a later activation can still register.
  if (Scene* s = gameObject().GetScene(); s && !registered_) {
    s->System<RenderSystem>().Add(this);
    registered_ = true;
  }
}

void Camera::OnDeactivate() {
  if (Scene* s = gameObject().GetScene(); s && registered_) s->System<RenderSystem>().Remove(this);
  // Cleared even when the scene is gone, so the next activation registers afresh.
  registered_ = false;
}

Camera* Camera::Main() {
  RenderSystem* rs = Scene::Active().FindSystem<RenderSystem>();
  if (!rs) return nullptr;
  for (Camera* c : rs->Cameras())
    if (c->IsActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

Rect Camera::PixelRect() const {
  float w = target_ ? static_cast<float>(target_->Width()) : static_cast<float>(Screen::Width());
  float h = target_ ? static_cast<float>(target_->Height()) : static_cast<float>(Screen::Height());
  // A viewport of {0.5, 0, 0.5, 1} on an 800x600 target gives {400, 0, 400, 600}.
  return Rect{viewport_.x * w, viewport_.y * h, viewport_.width * w, viewport_.height * h};
}

float Camera::Aspect() const {
  Rect r = PixelRect();
  // An empty viewport counts as square, which keeps a division by zero out of the projection.
  return r.height > 0 ? r.width / r.height : 1.f;
}

Mat4 Camera::ViewMatrix() const {
  // Without an object the view is from the origin, unrotated.
  if (!HasGameObject()) return CameraMath::View(Vec3(0), Quat(1, 0, 0, 0));
  return CameraMath::View(transform().Position(), transform().Rotation());
}

Mat4 Camera::ProjectionMatrix() const {
  return Orthographic() ? CameraMath::Orthographic(orthographicSize_, Aspect(), near_, far_)
                        : CameraMath::Perspective(fieldOfView_, Aspect(), near_, far_);
}

namespace {
Vec4 AsVec(const Rect& r) { return Vec4(r.x, r.y, r.width, r.height); }
}  // namespace

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  return CameraMath::WorldToScreen(ViewMatrix(), ProjectionMatrix(), AsVec(PixelRect()), world);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  return CameraMath::ScreenToWorld(ViewMatrix(), ProjectionMatrix(), AsVec(PixelRect()), screen);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Rect r = PixelRect();
  Vec3 s = WorldToScreenPoint(world);
  // The viewport's own corner is taken off first; z stays a distance.
  return Vec3(r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z);
}

ViewRay Camera::ScreenPointToRay(const Vec2& screen) const {
  return CameraMath::ScreenPointToRay(ViewMatrix(), ProjectionMatrix(), AsVec(PixelRect()), screen);
}

void Camera::Render() {
  if (!Graphics::Available() || !HasGameObject() || !gameObject().GetScene()) return;
  FrameStats stats;
  gameObject().GetScene()->System<RenderSystem>().RenderCamera(*this, stats);
  // Only the screen target has a resolved copy to mark as outdated.
  if (!target_) ResolveScreenTarget();
}

ENGINE_REGISTER_COMPONENT(Camera);

}  // namespace engine
