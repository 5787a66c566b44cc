#include "engine/render/blob_shadow.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::vector<BlobShadow*>& List() {
  static std::vector<BlobShadow*> list;
  return list;
}
}  // namespace

void BlobShadow::Visit(FieldVisitor& v) {
  v.Field("size", size);
  v.Field("strength", strength);
}

void BlobShadow::OnActivate() {
  auto& l = List();
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void BlobShadow::OnDeactivate() { std::erase(List(), this); }

const std::vector<BlobShadow*>& BlobShadow::Active() { return List(); }

BlobShadow::Blob BlobShadow::Compute(Vec3 lightDir) const {
  const Transform& t = transform();
  Vec3 pos = t.Position();
  Vec3 fwd = t.Forward();
  Vec2 heading(fwd.x, fwd.z);
  float hl = glm::length(heading);
  heading = hl > 1e-4f ? heading / hl : Vec2(0, 1);
  Vec2 half = size * 0.5f;
  float top = pos.y;
  if (half.x <= 0 || half.y <= 0) {
    // From the meshes' bounds in this object's own axes, so a turned ship keeps a ship's shadow.
    const Mat4 toLocal = t.WorldToLocal();
    bool any = false;
    Bounds all;
    for (Renderer* r : gameObject().GetComponentsInChildren<Renderer>()) {
      // Only solid things cast one: not the wake's foam or a vision cone beside the hull.
      const Material* m = r->SharedMaterial();
      if (m && m->transparent) continue;
      const Mesh* mesh = r->LocalMesh();
      if (!mesh || mesh->VertexCount() == 0) continue;
      Bounds b = mesh->LocalBounds().Transformed(toLocal * r->transform().LocalToWorld());
      if (!any) all = b;
      else all.Encapsulate(b);
      any = true;
    }
    if (any) {
      // The blob fades out from half its size: reach beyond the hull so the dark shows round it.
      if (half.x <= 0) half.x = all.extents.x * std::abs(t.LossyScale().x) * 1.5f;
      if (half.y <= 0) half.y = all.extents.z * std::abs(t.LossyScale().z) * 1.15f;
      top = pos.y + all.Max().y * std::abs(t.LossyScale().y);
    }
  }
  half = glm::max(half, Vec2(0.05f));
  // Downwind of the sun by a part of the object's height above the water.
  Vec2 shift(0);
  if (lightDir.y < -0.1f) shift = Vec2(lightDir.x, lightDir.z) / -lightDir.y * std::max(0.f, top) * 0.5f;
  // A mast must not drag the hull's shadow away from the hull.
  float most = 0.9f * std::min(half.x, half.y);
  if (glm::length(shift) > most) shift = glm::normalize(shift) * most;
  return Blob{Vec2(pos.x, pos.z) + shift, half, heading, std::clamp(strength, 0.f, 1.f)};
}

ENGINE_REGISTER_COMPONENT(BlobShadow);

}  // namespace engine
