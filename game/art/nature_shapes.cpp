// The archipelago's natural shapes: islands, rocks, palms, bushes and round trees. Each is seeded,
// so a layout can scatter many different-looking ones from one template, and the same seed always
// gives the same shape.
#include "game/art/art_shapes.h"

#include "engine/render/flat_builder.h"

#include <algorithm>
#include <cmath>

namespace art {

using namespace engine;
using namespace engine::shapes;

namespace {

// A closed outline factor around 1: a few low harmonics with seeded phases, so the coast bulges
// and bays gently instead of looking like a polygon or like noise.
struct Outline {
  float amp[3], phase[3];
  static constexpr int kHarmonic[3] = {2, 3, 5};
  explicit Outline(ShapeRandom& r, float roughness) {
    for (int k = 0; k < 3; ++k) {
      amp[k] = roughness * r.Range(0.4f, 1.f) / static_cast<float>(k + 1);
      phase[k] = r.Range(0, 2 * kPi);
    }
  }
  float At(float angle) const {
    float f = 1;
    for (int k = 0; k < 3; ++k) f += amp[k] * std::sin(static_cast<float>(kHarmonic[k]) * angle + phase[k]);
    return f;
  }
};

}  // namespace

// The island is lofted through rings from an underwater skirt up to a grassy top. Sand: skirt,
// shore and beach (sub-mesh 0); grass from the beach's lip to the top (sub-mesh 1).
void BuildIsland(FlatBuilder& b, Vec3 size, int segments, uint32_t seed) {
  const int n = std::clamp(segments > 0 ? segments : 24, 8, 96);
  ShapeRandom rnd(seed);
  Outline outline(rnd, 0.16f);
  std::vector<float> factor(static_cast<size_t>(n)), jitter(static_cast<size_t>(n));
  float maxFactor = 0;
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    factor[static_cast<size_t>(i)] = outline.At(a);
    jitter[static_cast<size_t>(i)] = rnd.Range(-1, 1);
    maxFactor = std::max(maxFactor, factor[static_cast<size_t>(i)]);
  }
  // The shore ring (factor 1) may bulge to maxFactor; the skirt spreads a little beyond, so scale
  // the whole to keep the footprint within size.
  const float skirtSpread = 1.1f;
  const float rx = size.x * 0.5f / (maxFactor * skirtSpread), rz = size.z * 0.5f / (maxFactor * skirtSpread);
  const float h = size.y;
  // The hill's top sits off-centre, so islands are not all cones.
  const Vec2 top(rnd.Range(-0.18f, 0.18f) * rx, rnd.Range(-0.18f, 0.18f) * rz);
  const float beach = std::min(0.45f, h * 0.25f);

  struct RingSpec {
    float radius, height, jitterY, towardTop;
  };
  const RingSpec specs[] = {
      {skirtSpread, -1.2f, 0, 0},            // under water: hides the foot when the sea moves
      {1.0f, 0.08f, 0, 0},                   // the shoreline
      {0.84f, beach, 0.03f, 0.05f},          // top of the beach
      {0.80f, beach + 0.18f, 0.04f, 0.08f},  // the grass lip
      {0.62f, beach + (h - beach) * 0.5f, 0.10f, 0.3f},
      {0.36f, beach + (h - beach) * 0.86f, 0.07f, 0.65f},
      {0.16f, h * 0.98f, 0.02f, 0.9f},
  };
  std::vector<std::vector<Vec3>> rings;
  for (const RingSpec& s : specs) {
    std::vector<Vec3> ring;
    for (int i = 0; i < n; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
      float f = factor[static_cast<size_t>(i)] * s.radius * (1 + 0.04f * jitter[static_cast<size_t>((i * 7 + 3) % n)]);
      // Inner rings centre on their way towards the top point rather than on the origin.
      Vec2 p = Vec2(std::sin(a) * f * rx, std::cos(a) * f * rz) + top * s.towardTop;
      float y = s.height + s.jitterY * h * jitter[static_cast<size_t>(i)];
      ring.push_back({p.x, y, p.y});
    }
    rings.push_back(std::move(ring));
  }
  for (size_t r = 0; r + 1 < rings.size(); ++r) {
    b.Use(r < 2 ? 0 : 1);
    JoinRings(b, rings[r], rings[r + 1], r == 0 ? 0.f : 0.6f);
  }
  b.Use(1);
  CapRing(b, rings.back(), Vec3(top.x, h, top.y), {0, 1, 0});
}

// A boulder: an icosphere pushed in and out per corner, its widest part near the water line. The
// facets low down and facing away from the sun read darker anyway; the ring just above the water
// (sub-mesh 1) is the wet, darker band.
void BuildRock(FlatBuilder& b, Vec3 size, uint32_t seed) {
  std::vector<Vec3> v;
  std::vector<std::array<uint32_t, 3>> f;
  IcoSphere(1, v, f);
  ShapeRandom rnd(seed);
  float maxR = 0;
  for (Vec3& p : v) {
    float k = rnd.Range(0.72f, 1.12f);
    p *= k;
    maxR = std::max(maxR, std::max(std::abs(p.x), std::abs(p.z)));
  }
  // Half the body below y = 0.32 of the height: the sea hides the underside.
  float lo = 1e9f, hi = -1e9f;
  for (const Vec3& p : v) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  for (Vec3& p : v) {
    float t = (p.y - lo) / (hi - lo);  // 0 at the bottom, 1 at the top
    p = Vec3(p.x / maxR * size.x * 0.5f, (t - 0.3f) / 0.7f * size.y, p.z / maxR * size.z * 0.5f);
  }
  const Vec3 centre(0, size.y * 0.3f, 0);
  for (auto& tri : f) {
    Vec3 a = v[tri[0]], c = v[tri[1]], d = v[tri[2]];
    float midY = (a.y + c.y + d.y) / 3;
    b.Use(midY < size.y * 0.12f ? 1 : 0);
    b.Tri(a, c, d, (a + c + d) / 3.f - centre);
  }
}

// A palm: a leaning trunk of tapering rings (sub-mesh 0) and a crown of drooping, creased fronds
// (sub-mesh 1), both sides of each frond so it reads from below too.
void BuildPalmTree(FlatBuilder& b, Vec3 size, int segments, uint32_t seed) {
  const int n = std::clamp(segments > 0 ? segments : 5, 2, 16);
  ShapeRandom rnd(seed);
  const float H = size.y, span = std::max(size.x, size.z);
  const float leanAngle = rnd.Range(0, 2 * kPi);
  const Vec3 leanDir(std::sin(leanAngle), 0, std::cos(leanAngle));
  const float lean = H * rnd.Range(0.12f, 0.22f);
  const float r0 = std::max(0.06f, H * 0.045f);
  auto trunkAt = [&](float t) { return leanDir * (lean * t * t) + Vec3(0, t * H * 0.9f, 0); };
  b.Use(0);
  for (int i = 0; i < n; ++i) {
    float t0 = static_cast<float>(i) / n, t1 = static_cast<float>(i + 1) / n;
    float ra = r0 * (1 - 0.35f * t0), rb = r0 * (1 - 0.35f * t1) * 0.82f;  // rings: each piece narrows
    AddStrut(b, trunkAt(t0), trunkAt(t1), ra, rb, 6);
  }
  const Vec3 crown = trunkAt(1);
  b.Use(1);
  const int fronds = 7;
  const float phase = rnd.Range(0, 2 * kPi);
  for (int k = 0; k < fronds; ++k) {
    float a = phase + 2 * kPi * static_cast<float>(k) / fronds + rnd.Range(-0.2f, 0.2f);
    Vec3 d(std::sin(a), 0, std::cos(a));
    Vec3 across(d.z, 0, -d.x);
    float len = span * 0.5f * rnd.Range(0.85f, 1.05f);
    const int steps = 4;
    std::vector<Vec3> spine, left, right;
    for (int s = 0; s <= steps; ++s) {
      float u = static_cast<float>(s) / steps;
      Vec3 p = crown + d * (len * u) + Vec3(0, len * (0.35f * u - 0.75f * u * u), 0);
      float w = len * 0.16f * std::sin(kPi * std::min(1.f, u * 1.1f + 0.05f));
      spine.push_back(p);
      left.push_back(p + across * w - Vec3(0, w * 0.45f, 0));
      right.push_back(p - across * w - Vec3(0, w * 0.45f, 0));
    }
    for (int s = 0; s < steps; ++s) {
      for (int side = 0; side < 2; ++side) {
        const auto& edge = side ? right : left;
        Vec3 n = glm::cross(spine[static_cast<size_t>(s + 1)] - spine[static_cast<size_t>(s)],
                            edge[static_cast<size_t>(s)] - spine[static_cast<size_t>(s)]);
        if (n.y < 0) n = -n;
        b.Quad(spine[static_cast<size_t>(s)], spine[static_cast<size_t>(s + 1)], edge[static_cast<size_t>(s + 1)],
               edge[static_cast<size_t>(s)], n);
        b.Quad(spine[static_cast<size_t>(s)], spine[static_cast<size_t>(s + 1)], edge[static_cast<size_t>(s + 1)],
               edge[static_cast<size_t>(s)], -n);
      }
    }
  }
  // A few coconuts under the crown, in the trunk's colour.
  b.Use(0);
  for (int k = 0; k < 3; ++k) {
    float a = phase + 2 * kPi * k / 3.f;
    Vec3 c = crown + Vec3(std::sin(a) * r0 * 1.3f, -r0 * 1.2f, std::cos(a) * r0 * 1.3f);
    AddPrism(b, c - Vec3(0, r0 * 0.6f, 0), r0 * 1.2f, r0 * 0.7f, r0 * 0.5f, 5);
  }
}

namespace {
// A lumpy ball of leaves: an icosphere with its corners pushed about, cut flat at `floorY`.
void AddLeafBall(FlatBuilder& b, ShapeRandom& rnd, Vec3 centre, Vec3 radius, float floorY) {
  std::vector<Vec3> v;
  std::vector<std::array<uint32_t, 3>> f;
  IcoSphere(1, v, f);
  for (Vec3& p : v) {
    p = centre + p * radius * rnd.Range(0.85f, 1.08f);
    p.y = std::max(p.y, floorY);
  }
  for (auto& tri : f) {
    Vec3 a = v[tri[0]], c = v[tri[1]], d = v[tri[2]];
    b.Tri(a, c, d, (a + c + d) / 3.f - centre);
  }
}
}  // namespace

// Three leaf balls of different sizes, sitting on y = 0 (one sub-mesh).
void BuildBush(FlatBuilder& b, Vec3 size, uint32_t seed) {
  ShapeRandom rnd(seed);
  const Vec3 half = size * 0.5f;
  const Vec3 offsets[] = {{0, 0, 0}, {0.45f, 0, 0.2f}, {-0.35f, 0, -0.3f}};
  const float scales[] = {1.0f, 0.7f, 0.62f};
  for (int k = 0; k < 3; ++k) {
    Vec3 r = Vec3(half.x * 0.62f, size.y * 0.55f, half.z * 0.62f) * scales[k];
    Vec3 c(offsets[k].x * half.x * 0.6f, r.y * 0.8f, offsets[k].z * half.z * 0.6f);
    AddLeafBall(b, rnd, c, r, 0);
  }
}

// A round tree: a short trunk (sub-mesh 0) under one large and one smaller leaf ball (sub-mesh 1).
void BuildTree(FlatBuilder& b, Vec3 size, uint32_t seed) {
  ShapeRandom rnd(seed);
  const float H = size.y, w = std::min(size.x, size.z);
  b.Use(0);
  AddPrism(b, Vec3(0), H * 0.45f, w * 0.09f, w * 0.065f, 6);
  b.Use(1);
  Vec3 r(size.x * 0.5f, H * 0.32f, size.z * 0.5f);
  AddLeafBall(b, rnd, Vec3(0, H - r.y, 0), r, H * 0.35f);
  Vec3 r2 = r * 0.55f;
  float a = rnd.Range(0, 2 * kPi);
  AddLeafBall(b, rnd, Vec3(std::sin(a) * r.x * 0.55f, H - r.y * 1.25f, std::cos(a) * r.z * 0.55f), r2, H * 0.3f);
}

}  // namespace art
