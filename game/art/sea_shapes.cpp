// What sails and swims on the sea: the ship's hull, the shark's dorsal fin and the rolling wave.
#include "game/art/art_shapes.h"

#include "engine/render/flat_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace art {

using namespace engine;
using namespace engine::shapes;

// The hull is lofted through stations from the stern (t = 0) to the bow (t = 1). Each station is a
// half cross-section (starboard side, x >= 0) from the deck edge down to the keel; the port side is
// its mirror. Low-poly ships read best with few, clear facets: a straight flank, a hard chine, a
// flat-ish bottom, a raked stem and a wide transom. The styles give the fleet its silhouettes:
//   0 a cargo hull; 1 a tug: full, round bow, the deck rising high forward; 2 a trawler: fine bow,
//   a lively sheer; 3 a container ship: long parallel body, blunt bow, nearly flat deck.
void BuildShipHull(FlatBuilder& b, float length, float width, float height, int style) {
  struct Station {
    float t, halfWidth, bottom;
  };
  static const Station kCargo[] = {{0.00f, 0.86f, 0.22f}, {0.10f, 0.97f, 0.06f}, {0.30f, 1.00f, 0.00f}, {0.62f, 1.00f, 0.00f},
                                   {0.80f, 0.86f, 0.05f}, {0.91f, 0.56f, 0.18f}, {0.97f, 0.24f, 0.34f}, {1.00f, 0.00f, 0.46f}};
  static const Station kTug[] = {{0.00f, 0.80f, 0.26f}, {0.08f, 0.94f, 0.10f}, {0.25f, 1.00f, 0.00f}, {0.55f, 1.00f, 0.00f},
                                 {0.74f, 0.94f, 0.05f}, {0.87f, 0.76f, 0.16f}, {0.96f, 0.44f, 0.30f}, {1.00f, 0.00f, 0.40f}};
  static const Station kTrawler[] = {{0.00f, 0.70f, 0.30f}, {0.12f, 0.92f, 0.08f}, {0.35f, 1.00f, 0.00f}, {0.58f, 0.98f, 0.00f},
                                     {0.76f, 0.80f, 0.06f}, {0.89f, 0.48f, 0.20f}, {0.96f, 0.18f, 0.36f}, {1.00f, 0.00f, 0.50f}};
  static const Station kBox[] = {{0.00f, 0.92f, 0.18f}, {0.06f, 0.99f, 0.04f}, {0.20f, 1.00f, 0.00f},  {0.78f, 1.00f, 0.00f},
                                 {0.88f, 0.94f, 0.04f}, {0.95f, 0.74f, 0.14f}, {0.985f, 0.40f, 0.28f}, {1.00f, 0.00f, 0.40f}};
  static const float kSheer[] = {0.f, 0.45f, 0.30f, 0.04f};  // how much the deck rises at the bow
  style = std::clamp(style, 0, 3);
  const Station* st = style == 1 ? kTug : style == 2 ? kTrawler : style == 3 ? kBox : kCargo;
  const int kStations = 8;
  const float sheer = kSheer[style];
  const float hw = width * 0.5f;
  // Section points from the deck edge down: deck edge, trim line, chine, bilge, keel.
  auto section = [&](const Station& s) {
    float z = (s.t - 0.5f) * length;
    float w = s.halfWidth * hw;
    float rise = std::clamp((s.t - 0.45f) / 0.55f, 0.f, 1.f);
    float deck = height * (1 + sheer * rise * rise);
    float trim = deck - height * 0.14f;  // where the gunwale strip starts
    float bottom = s.bottom * height;
    float chineY = bottom + (height - bottom) * 0.42f;
    std::array<Vec3, 5> p = {Vec3(w, deck, z), Vec3(w * 0.995f, std::max(trim, chineY), z), Vec3(w * 0.93f, chineY, z),
                             Vec3(w * 0.58f, bottom + (chineY - bottom) * 0.18f, z), Vec3(0, bottom, z)};
    return p;
  };
  auto mirror = [](Vec3 p) { return Vec3(-p.x, p.y, p.z); };
  const Vec3 centre(0, height * 0.5f, 0);

  for (int i = 0; i + 1 < kStations; ++i) {
    auto a = section(st[i]), c = section(st[i + 1]);
    for (int k = 0; k + 1 < 5; ++k) {
      b.Use(k == 0 ? 2 : 0);  // the band under the deck edge is the trim
      Vec3 p0 = a[k], p1 = c[k], p2 = c[k + 1], p3 = a[k + 1];
      // Outward: away from the centre line, and away from the keel line below.
      Vec3 mid = (p0 + p1 + p2 + p3) * 0.25f;
      Vec3 out = Vec3(mid.x, mid.y - centre.y, 0);
      if (i + 2 >= kStations) out.z += length * 0.2f;  // the bow facets lean forward
      b.Quad(p0, p1, p2, p3, out);
      b.Quad(mirror(p0), mirror(p1), mirror(p2), mirror(p3), Vec3(-out.x, out.y, out.z));
    }
    // Deck: one strip between the two deck edges.
    b.Use(1);
    b.Quad(mirror(a[0]), a[0], c[0], mirror(c[0]), {0, 1, 0});
  }
  // The transom: a flat stern wall, hull colour below the trim line and trim above it.
  auto s0 = section(st[0]);
  for (int k = 0; k + 1 < 5; ++k) {
    b.Use(k == 0 ? 2 : 0);
    b.Quad(s0[k], s0[k + 1], mirror(s0[k + 1]), mirror(s0[k]), {0, 0, -1});
  }
}

// The fin's outline lies in the plane x = 0; each side is a fan from the outline to a ridge point
// pushed out by half the thickness, which gives the blade a faceted, solid look from any side.
void BuildFin(FlatBuilder& b, float length, float height, float thickness) {
  const float L = length, H = height;
  const std::vector<Vec3> outline = {
      {0, 0, 0.5f * L},                                // leading edge at the water
      {0, 0.42f * H, 0.26f * L},                       // the leading edge curves back...
      {0, 0.78f * H, -0.08f * L}, {0, H, -0.42f * L},  // ...to the swept tip
      {0, 0.62f * H, -0.36f * L},                      // trailing edge, hollowed
      {0, 0.22f * H, -0.40f * L}, {0, 0, -0.5f * L},   // trailing edge at the water
  };
  for (int side : {-1, 1}) {
    Vec3 ridge(side * thickness * 0.5f, 0.3f * H, 0.02f * L);
    Vec3 ridgeLow(side * thickness * 0.5f, 0, 0.02f * L);
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
      b.Tri(outline[i], outline[i + 1], ridge, Vec3(side, 0, 0) + (outline[i] + outline[i + 1]) * 0.5f - ridge * 0.5f);
    }
    // Close the lower part down to the water line.
    b.Tri(outline.back(), ridge, ridgeLow, Vec3(side, 0, -0.3f));
    b.Tri(outline.front(), ridgeLow, ridge, Vec3(side, 0, 0.3f));
  }
}

// A wave is a crest profile in z swept along x; its height eases to nothing at both ends so it
// rises out of the sea instead of ending in a wall. The profile climbs a long back slope (-z) to
// the crest, which curls forward (+z, the way the wave rolls) over a hollow front face: a breaking
// wave, not a slab. The
// crest, the lip and a scatter of spray above the lip are foam (sub-mesh 1).
namespace {

struct WavePoint {
  float z, y;
};
// From the back's foot over the crest and the lip, under the curl, down the front to its foot.
constexpr WavePoint kWaveProfile[] = {{0.50f, 0.00f},  {0.32f, 0.22f},  {0.15f, 0.58f},  {0.02f, 0.88f},
                                      {-0.14f, 1.00f}, {-0.30f, 0.94f}, {-0.38f, 0.80f}, {-0.31f, 0.70f},
                                      {-0.20f, 0.62f}, {-0.17f, 0.40f}, {-0.27f, 0.14f}, {-0.42f, 0.00f}};
constexpr int kWaveProfileSize = static_cast<int>(sizeof(kWaveProfile) / sizeof(kWaveProfile[0]));
constexpr int kFoamFrom = 3, kFoamTo = 7;  // profile steps from the crest over the lip to under it

float Ease(float x) {
  x = std::clamp(x, 0.f, 1.f);
  return x * x * (3 - 2 * x);
}

// A small foam shard (a tetrahedron) of `size` at `c`.
void AddSpray(FlatBuilder& b, Vec3 c, float size, float turn) {
  const Vec3 tip = c + Vec3(0, size, 0);
  Vec3 base[3];
  for (int k = 0; k < 3; ++k) {
    const float a = turn + 2 * kPi * static_cast<float>(k) / 3.f;
    base[k] = c + Vec3(std::sin(a) * size * 0.6f, -size * 0.3f, std::cos(a) * size * 0.6f);
  }
  const Vec3 centre = (tip + base[0] + base[1] + base[2]) * 0.25f;
  for (int k = 0; k < 3; ++k) b.Tri(tip, base[k], base[(k + 1) % 3], (tip + base[k] + base[(k + 1) % 3]) / 3.f - centre);
  b.Tri(base[0], base[1], base[2], Vec3(0, -1, 0));
}

}  // namespace

void BuildWave(Mesh& m, float length, float width, float height, int segments) {
  segments = std::clamp(segments, 2, 256);
  // Full height through the middle, easing down over the outer quarter at each end.
  auto heightAt = [&](int i) {
    const float u = static_cast<float>(i) / segments;
    return Ease(u / 0.28f) * Ease((1 - u) / 0.28f);
  };
  auto point = [&](int i, int k) {
    const float u = static_cast<float>(i) / segments;
    const float e = heightAt(i);
    // The ends narrow as they sink, so the wave's foot is a long lens rather than a slab; the curl
    // reaches forward where the wave stands full.
    const float w = width * (0.55f + 0.45f * e);
    const float lean = 0.04f * width * std::sin(2 * kPi * u);  // a less regular crest line
    const WavePoint& p = kWaveProfile[k];
    // The profile is written with the curl at -z; the wave rolls towards +z, so it is mirrored.
    return Vec3((u - 0.5f) * length, p.y * e * height, -p.z * w + (p.y > 0 ? lean * e : 0));
  };
  FlatBuilder b;
  b.Use(1);
  b.Use(0);
  for (int i = 0; i < segments; ++i) {
    for (int k = 0; k + 1 < kWaveProfileSize; ++k) {
      b.Use(k >= kFoamFrom && k < kFoamTo ? 1 : 0);
      const Vec3 p0 = point(i, k), p1 = point(i + 1, k), p2 = point(i + 1, k + 1), p3 = point(i, k + 1);
      // Outward is the profile's own normal (the profile runs over the top, the water inside),
      // mirrored with it.
      const float dz = kWaveProfile[k + 1].z - kWaveProfile[k].z, dy = kWaveProfile[k + 1].y - kWaveProfile[k].y;
      const Vec3 out(0, -dz, -dy);
      const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
      const float v0 = static_cast<float>(k) / (kWaveProfileSize - 1), v1 = static_cast<float>(k + 1) / (kWaveProfileSize - 1);
      b.Quad(p0, p1, p2, p3, out, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
    }
    // Spray thrown off the lip where the wave stands tall: two shards a facet, placed by a fixed
    // pattern so the same wave looks the same every time.
    const float e = heightAt(i);
    if (e < 0.6f) continue;
    b.Use(1);
    for (int s = 0; s < 3; ++s) {
      const float f = (static_cast<float>(s) + 0.3f + 0.4f * static_cast<float>((i * 7 + s * 3) % 5) / 4.f) / 3.f;
      const Vec3 lip = point(i, 5) * (1 - f) + point(i + 1, 5) * f;
      const float rise = height * (0.06f + 0.05f * static_cast<float>((i + s) % 3));
      const float ahead = width * (0.03f + 0.05f * static_cast<float>((i * 3 + s) % 4));
      AddSpray(b, lip + Vec3(0, rise, ahead), height * 0.15f, static_cast<float>(i * 2 + s));
    }
  }
  std::vector<Vec3> base = b.pos;
  std::vector<Vec3> baseN = b.nrm;
  b.Into(m);
  BlendShape flatten;
  flatten.name = "Flatten";
  flatten.deltaPositions.reserve(base.size());
  flatten.deltaNormals.reserve(base.size());
  for (size_t i = 0; i < base.size(); ++i) {
    flatten.deltaPositions.push_back(Vec3(0, -base[i].y, 0));
    flatten.deltaNormals.push_back(Vec3(0, 1, 0) - baseN[i]);
  }
  m.AddBlendShape(std::move(flatten));
}

// The mark of a wave about to rise: an elliptic ring of foam (sub-mesh 0) round a dark swell (sub-mesh
// 1), flat on y = 0 and facing up; `segments` points round (32).
void BuildWaveMark(FlatBuilder& b, Vec3 size, int segments) {
  const int n = std::clamp(segments > 0 ? segments : 32, 8, 128);
  const float rx = size.x * 0.5f, rz = size.z * 0.5f, band = 0.14f * std::min(rx, rz);
  auto at = [&](int i, float inset) {
    const float a = 2 * kPi * static_cast<float>(i % n) / static_cast<float>(n);
    return Vec3(std::cos(a) * (rx - inset), 0, std::sin(a) * (rz - inset));
  };
  for (int i = 0; i < n; ++i) {
    b.Use(0);
    b.Quad(at(i, band), at(i + 1, band), at(i + 1, 0), at(i, 0), Vec3(0, 1, 0));
    b.Use(1);
    b.Tri(Vec3(0), at(i, band), at(i + 1, band), Vec3(0, 1, 0));
  }
}

}  // namespace art
