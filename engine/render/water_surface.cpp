/*
 * Rasterises the scene's land, seen from above, into a square grid, turns that grid into a
 * distance field and publishes it through RenderSettings as a greyscale texture, black on land and
 * white at shoreRange or beyond. The first frame triggers Bake when graphics are available. Bake
 * takes its world rectangle from MapRect, marks land cells, passes them to DistanceToLand, then
 * hands texture and rectangle over together, since one is meaningless without the other. HeightAt
 * stands apart from all this and uses no object state.
 */
#include "engine/render/water_surface.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace engine {

void WaterSurface::Visit(FieldVisitor& v) {
  v.Field("resolution", resolution);
  v.Field("shoreRange", shoreRange);
  v.Field("size", size);
}

void WaterSurface::OnFirstFrame() {
  if (Graphics::Available()) Bake();
}

// The shore map is one global setting, so it is reset only while it still holds this object's map;
// a map set since by another surface stays.
void WaterSurface::OnDestroy() {
  if (map_ && RenderSettings::ShoreMap() == map_) RenderSettings::SetShoreMap(nullptr, Vec4(0, 0, 1, 1));
}

// The three amplitudes add up to 0.18, so the result stays within 0.18 either side of zero.
float WaterSurface::HeightAt(float x, float z, float t) {
  // The shader's SeaWave (shaders.h), term by term.
  return 0.09f * std::sin(x * 0.28f + z * 0.12f + t * 0.9f) + 0.06f * std::sin(x * -0.16f + z * 0.41f + t * 1.3f) +
         0.03f * std::sin(x * 0.63f + z * -0.47f + t * 2.1f);
}

Vec4 WaterSurface::MapRect() const {
  const Vec3 at = HasGameObject() ? transform().Position() : Vec3(0);
  // Both sides must be positive; with (200, 0) the mesh's footprint is used instead.
  if (size.x > 0 && size.y > 0) return Vec4(at.x - size.x * 0.5f, at.z - size.y * 0.5f, size.x, size.y);
  Vec3 lo = at - Vec3(100, 0, 100), hi = at + Vec3(100, 0, 100);
  if (const MeshFilter* f = GetComponent<MeshFilter>(); f && f->SharedMesh() && f->SharedMesh()->VertexCount() > 0) {
    Bounds b = f->SharedMesh()->LocalBounds().Transformed(transform().LocalToWorld());
    lo = b.Min();
    hi = b.Max();
  }
  // At least one unit a side, so a flat or empty footprint can't give Bake zero-sized cells to
  // divide by.
  return Vec4(lo.x, lo.z, std::max(1.f, hi.x - lo.x), std::max(1.f, hi.z - lo.z));
}

std::vector<float> WaterSurface::DistanceToLand(const std::vector<uint8_t>& land, int n) {
  const float kFar = 1e9f;
  std::vector<float> d(static_cast<size_t>(n) * n, kFar);
  // Cells beyond the end of a short `land` count as water.
  for (size_t i = 0; i < d.size() && i < land.size(); ++i)
    if (land[i]) d[i] = 0;
  auto at = [&](int x, int y) -> float& { return d[static_cast<size_t>(y) * n + x]; };
  // 3-4 chamfer: straight steps cost 3, diagonal 4, divided by 3 at the end (within 8 % of true).
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // This pass carries distances from the left and from the row before, the second from the
      // right and the row after. A cell 2 across and 1 up from land gets 4 + 3 = 7, so 2.33
      // against a true 2.24.
      float& c = at(x, y);
      if (x > 0) c = std::min(c, at(x - 1, y) + 3);
      if (y > 0) {
        c = std::min(c, at(x, y - 1) + 3);
        if (x > 0) c = std::min(c, at(x - 1, y - 1) + 4);
        if (x + 1 < n) c = std::min(c, at(x + 1, y - 1) + 4);
      }
    }
  for (int y = n - 1; y >= 0; --y)
    for (int x = n - 1; x >= 0; --x) {
      float& c = at(x, y);
      if (x + 1 < n) c = std::min(c, at(x + 1, y) + 3);
      if (y + 1 < n) {
        c = std::min(c, at(x, y + 1) + 3);
        if (x + 1 < n) c = std::min(c, at(x + 1, y + 1) + 4);
        if (x > 0) c = std::min(c, at(x - 1, y + 1) + 4);
      }
    }
  // Cells no land reached keep kFar undivided, so a grid without land reads 1e9 throughout.
  for (float& c : d) c = c >= kFar ? kFar : c / 3.f;
  return d;
}

std::shared_ptr<Texture> WaterSurface::Bake() {
  const int n = std::clamp(resolution, 16, 2048);
  const Vec4 rect = MapRect();
  const float cellX = rect.z / n, cellZ = rect.w / n;
  std::vector<uint8_t> land(static_cast<size_t>(n) * n, 0);
  int pieces = 0;
  Scene* scene = HasGameObject() ? gameObject().GetScene() : nullptr;
  if (scene) {
    for (ProceduralMesh* pm : scene->FindAll<ProceduralMesh>()) {
      const ShapeBuilder* shape = MeshBuilder::Find(pm->shape);
      if (!shape || !shape->land) continue;
      const MeshFilter* f = pm->GetComponent<MeshFilter>();
      const Mesh* mesh = f ? f->SharedMesh() : nullptr;
      if (!mesh) continue;
      ++pieces;
      const Mat4& world = pm->transform().LocalToWorld();
      std::vector<Vec3> p;
      p.reserve(mesh->Vertices().size());
      for (const Vec3& v : mesh->Vertices()) p.push_back(Vec3(world * Vec4(v, 1)));
      // Land is what stands out of the water: the faces at or above the water line, seen from above.
      std::vector<uint32_t> tris = mesh->AllTriangles();
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec3 a = p[tris[i]], b = p[tris[i + 1]], c = p[tris[i + 2]];
        // The lowest corner decides, in world height: a face with one corner below -0.05 is left
        // out whole.
        if (std::min(a.y, std::min(b.y, c.y)) < -0.05f) continue;
        auto cell = [&](Vec3 q) { return Vec2((q.x - rect.x) / cellX, (q.z - rect.y) / cellZ); };
        Vec2 A = cell(a), B = cell(b), C = cell(c);
        float area = (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y);
        // Faces that are edge-on from above, such as vertical walls, cover no area.
        if (std::abs(area) < 1e-6f) continue;
        // The box is clamped to the grid; for a triangle wholly outside, the start passes the end
        // and the loops don't run.
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({A.x, B.x, C.x}))));
        int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({A.x, B.x, C.x}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({A.y, B.y, C.y}))));
        int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({A.y, B.y, C.y}))));
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            Vec2 q(x + 0.5f, y + 0.5f);
            float w0 = (B.x - q.x) * (C.y - q.y) - (C.x - q.x) * (B.y - q.y);
            float w1 = (C.x - q.x) * (A.y - q.y) - (A.x - q.x) * (C.y - q.y);
            float w2 = (A.x - q.x) * (B.y - q.y) - (B.x - q.x) * (A.y - q.y);
            // The sign of `area` gives the winding, so faces turned either way count. A centre
            // exactly on an edge is inside, which leaves no gap between neighbours.
            bool inside = area > 0 ? (w0 >= 0 && w1 >= 0 && w2 >= 0) : (w0 <= 0 && w1 <= 0 && w2 <= 0);
            if (inside) land[static_cast<size_t>(y) * n + x] = 1;
          }
      }
    }
  }
  std::vector<float> dist = DistanceToLand(land, n);
  // The map is square, so width alone tells whether the texture can be refilled in place.
  if (!map_ || map_->Width() != n) {
    map_ = std::make_shared<Texture>(n, n);
    map_->SetFilter(TextureFilter::Linear);
  }
  Image& img = map_->MutableImage();
  const float cell = std::sqrt(cellX * cellZ), range = std::max(0.1f, shoreRange);
  for (size_t i = 0; i < dist.size(); ++i) {
    // With 200 units over 512 cells, a cell is 0.39 units; 10 cells from land is 3.9 of 12, stored
    // as 83. The kFar cells clamp to 255, open sea.
    float v = std::clamp(dist[i] * cell / range, 0.f, 1.f);
    uint8_t b = static_cast<uint8_t>(std::lround(v * 255));
    img.rgba[i * 4 + 0] = b;
    img.rgba[i * 4 + 1] = b;
    img.rgba[i * 4 + 2] = b;
    img.rgba[i * 4 + 3] = 255;
  }
  map_->Apply();
  RenderSettings::SetShoreMap(map_, rect);
  Log::Info(fmt::format("Water: shore map {}x{} over {:.0f} x {:.0f} from {} pieces of land", n, n, rect.z, rect.w, pieces));
  return map_;
}

ENGINE_REGISTER_COMPONENT(WaterSurface);

}  // namespace engine
