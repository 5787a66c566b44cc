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
  // The strip: a row of vertices per point, from the stern itself (newest) back to the oldest.
  std::vector<Vec3> pos, nrm;
  std::vector<Color> col;
  std::vector<uint32_t> tris;
  const Mat4 toLocal = ribbon_ ? ribbon_->transform().WorldToLocal() : Mat4(1);
  auto emit = [&](Vec3 p, Vec3 side, float age) {
    float u = std::clamp(age / life, 0.f, 1.f);
    float half = 0.5f * (width + (spread - width) * std::sqrt(u));
    float alpha = (1 - u) * std::min(1.f, age * 8 + 0.25f);  // born soft, fading out
    float y = WaterSurface::HeightAt(p.x, p.z, static_cast<float>(std::fmod(now, 1000.0))) + kLift;
    // Five across: soft outer edges, the two bright lines a ship's wake fans out into, and a
    // fainter churn between them.
    static constexpr float kAcross[5] = {-1.f, -0.7f, 0.f, 0.7f, 1.f};
    static constexpr float kBright[5] = {0.f, 1.f, 0.45f, 1.f, 0.f};
    for (int k = 0; k < 5; ++k) {
      pos.push_back(Vec3(toLocal * Vec4(Vec3(p.x, y, p.z) + side * (half * kAcross[k]), 1)));
      nrm.push_back(Vec3(0, 1, 0));
      col.push_back(Color(1, 1, 1, alpha * kBright[k]));
    }
  };
  if (!points_.empty()) {
    emit(stern, Vec3(fwd.z, 0, -fwd.x), 0);
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) emit(it->position, it->side, static_cast<float>(now - it->time));
  }
  for (uint32_t row = 0; (row + 2) * 5 <= pos.size(); ++row)
    for (uint32_t k = 0; k < 4; ++k) {
      uint32_t a = row * 5 + k, b = a + 5;
      tris.insert(tris.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  mesh_->Clear();
  mesh_->SetVertices(std::move(pos));
  mesh_->SetNormals(std::move(nrm));
  mesh_->SetColors(std::move(col));
  mesh_->SetTriangles(std::move(tris));
}

ENGINE_REGISTER_COMPONENT(WakeTrail);

}  // namespace engine
