#include "engine/render/wake_trail.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/water_surface.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kSampleEvery = 0.08;  // s between trail points: smooth enough at a ship's speed
constexpr float kMinStep = 0.05f;      // a ship standing still leaves no new foam
constexpr float kLift = 0.07f;         // above the wave it lies on
}  // namespace

void WakeTrail::Visit(FieldVisitor& v) {
  v.Field("material", material);
  v.Field("seconds", seconds);
  v.Field("width", width);
  v.Field("spread", spread);
  v.Field("sternOffset", sternOffset);
}

void WakeTrail::OnActivate() {
  if (ribbon_ || !HasGameObject() || !gameObject().GetScene()) return;
  // The ribbon is the ship's child, so it lives and dies with it; its vertices are the trail's world
  // points brought into the ship's space each frame, so the foam stays where it was made.
  ribbon_ = &gameObject().GetScene()->CreateGameObject("Wake");
  ribbon_->transform().SetParent(&transform(), false);
  mesh_ = std::make_shared<Mesh>();
  mesh_->MarkDynamic();
  ribbon_->AddComponent<MeshFilter>().SetSharedMesh(mesh_);
  std::shared_ptr<Material> m = material ? material.Shared() : Material::Make(Color(1, 1, 1, 0.8f), false, true);
  ribbon_->AddComponent<MeshRenderer>().SetSharedMaterials({m});
}

void WakeTrail::OnDeactivate() {
  points_.clear();
  hasLast_ = false;
  if (mesh_) mesh_->Clear();
}

void WakeTrail::OnDestroy() { ribbon_ = nullptr; }

void WakeTrail::OnAfterFrame() {
  if (!Graphics::Available()) return;
  Step(Time::Now());
}

void WakeTrail::Step(double now) {
  const Transform& t = transform();
  Vec3 fwd = t.Forward();
  fwd.y = 0;
  float len = glm::length(fwd);
  fwd = len > 1e-4f ? fwd / len : Vec3(0, 0, 1);
  Vec3 stern = t.Position() + fwd * sternOffset;
  stern.y = 0;
  const float life = std::max(0.1f, seconds);
  while (!points_.empty() && now - points_.front().time > life) points_.pop_front();
  // A point is laid only where the stern has come from: a ship that stands still lays none.
  bool moved = hasLast_ && glm::length(stern - lastStern_) > kMinStep;
  if (!hasLast_ || moved) {
    lastStern_ = stern;
    hasLast_ = true;
  }
  if (moved && (points_.empty() || now - points_.back().time >= kSampleEvery))
    points_.push_back({stern, Vec3(fwd.z, 0, -fwd.x), now});
  if (!mesh_) return;
  // The strip: two vertices per point, from the stern itself (newest) back to the oldest.
  std::vector<Vec3> pos, nrm;
  std::vector<Color> col;
  std::vector<uint32_t> tris;
  const Mat4 toLocal = ribbon_ ? ribbon_->transform().WorldToLocal() : Mat4(1);
  auto emit = [&](Vec3 p, Vec3 side, float age) {
    float u = std::clamp(age / life, 0.f, 1.f);
    float half = 0.5f * (width + (spread - width) * std::sqrt(u));
    float alpha = (1 - u) * std::min(1.f, age * 8 + 0.25f);  // born soft, fading out
    float y = WaterSurface::HeightAt(p.x, p.z, static_cast<float>(std::fmod(now, 1000.0))) + kLift;
    for (float s : {-1.f, 1.f}) {
      pos.push_back(Vec3(toLocal * Vec4(Vec3(p.x, y, p.z) + side * (half * s), 1)));
      nrm.push_back(Vec3(0, 1, 0));
      col.push_back(Color(1, 1, 1, alpha));
    }
  };
  if (!points_.empty()) {
    emit(stern, Vec3(fwd.z, 0, -fwd.x), 0);
    for (auto it = points_.rbegin(); it != points_.rend(); ++it)
      emit(it->position, it->side, static_cast<float>(now - it->time));
  }
  for (uint32_t i = 0; i + 3 < pos.size(); i += 2) tris.insert(tris.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
  mesh_->Clear();
  mesh_->SetVertices(std::move(pos));
  mesh_->SetNormals(std::move(nrm));
  mesh_->SetColors(std::move(col));
  mesh_->SetTriangles(std::move(tris));
}

ENGINE_REGISTER_COMPONENT(WakeTrail);

}  // namespace engine
