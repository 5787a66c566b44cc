/*
 * Turns a local rectangle into the four world corners that NavWorld::Bake adds as a walkable quad.
 * Switching the surface on or off, or changing its type, marks the affected meshes dirty for the
 * next update, while BuildNavMesh bakes at once.
 */
#include "engine/nav/nav_surface.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/nav/nav_world.h"

#include <cmath>

namespace engine {

ENGINE_REGISTER_COMPONENT(NavSurface);

void NavSurface::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("agentType", agentType_);
  v.Field("center", center_);
  v.Field("size", size_);
  settings_.Visit(v);  // agentRadius, agentHeight, maxClimb, maxSlope, cellSize, cellHeight, tileSize
}

void NavSurface::SetAgentType(std::string type) {
  if (type == agentType_) return;
  NavWorld* w = IsActiveAndEnabled() && gameObject().GetScene() ? gameObject().GetScene()->FindSystem<NavWorld>() : nullptr;
  // Both types need a new bake: the old one loses this surface, the new one gains it.
  if (w) w->SurfacesChanged(agentType_);
  agentType_ = std::move(type);
  if (w) w->SurfacesChanged(agentType_);
}

bool NavSurface::WorldCorners(Vec3 (&corners)[4]) const {
  bool ok = size_.x > 0 && size_.y > 0 && std::isfinite(size_.x) && std::isfinite(size_.y);
  if (!ok) {
    // NaN never equals itself, so comparing sizes alone would warn again at every bake.
    bool same = warned_ && (warnedSize_ == size_ || (std::isnan(size_.x) || std::isnan(size_.y)));
    if (!same) {
      warned_ = true;
      warnedSize_ = size_;
      Log::Warning(fmt::format("NavSurface on '{}': size ({}, {}) has no area; it adds nothing to the navigation mesh",
                               HasGameObject() ? gameObject().Path() : std::string("?"), size_.x, size_.y),
                   this);
    }
    return false;
  }
  if (!HasGameObject()) return false;
  const Transform& t = transform();
  // size_.y runs along local z. The default 10 x 10 around the origin gives (-5,-5), (-5,5),
  // (5,5), (5,-5) in x and z.
  float hx = size_.x * 0.5f, hz = size_.y * 0.5f;
  corners[0] = t.TransformPoint(center_ + Vec3(-hx, 0, -hz));
  corners[1] = t.TransformPoint(center_ + Vec3(-hx, 0, hz));
  corners[2] = t.TransformPoint(center_ + Vec3(hx, 0, hz));
  corners[3] = t.TransformPoint(center_ + Vec3(hx, 0, -hz));
  return true;
}

bool NavSurface::BuildNavMesh() {
  Scene* s = HasGameObject() ? gameObject().GetScene() : nullptr;
  // Bakes every enabled surface of the type, and clears its dirty mark so the next update does not
  // repeat the work.
  return s && s->System<NavWorld>().Bake(agentType_);
}

void NavSurface::OnActivate() {
  if (Scene* s = gameObject().GetScene()) s->System<NavWorld>().SurfacesChanged(agentType_);
}

void NavSurface::OnDeactivate() {
  if (Scene* s = gameObject().GetScene())
    if (NavWorld* w = s->FindSystem<NavWorld>()) w->SurfacesChanged(agentType_);
}

}  // namespace engine
