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
  struct Station { float t, halfWidth, bottom; };
  static const Station kCargo[] = {{0.00f, 0.86f, 0.22f}, {0.10f, 0.97f, 0.06f}, {0.30f, 1.00f, 0.00f}, {0.62f, 1.00f, 0.00f},
                                   {0.80f, 0.86f, 0.05f}, {0.91f, 0.56f, 0.18f}, {0.97f, 0.24f, 0.34f}, {1.00f, 0.00f, 0.46f}};
  static const Station kTug[] = {{0.00f, 0.80f, 0.26f}, {0.08f, 0.94f, 0.10f}, {0.25f, 1.00f, 0.00f}, {0.55f, 1.00f, 0.00f},
                                 {0.74f, 0.94f, 0.05f}, {0.87f, 0.76f, 0.16f}, {0.96f, 0.44f, 0.30f}, {1.00f, 0.00f, 0.40f}};
  static const Station kTrawler[] = {{0.00f, 0.70f, 0.30f}, {0.12f, 0.92f, 0.08f}, {0.35f, 1.00f, 0.00f}, {0.58f, 0.98f, 0.00f},
                                     {0.76f, 0.80f, 0.06f}, {0.89f, 0.48f, 0.20f}, {0.96f, 0.18f, 0.36f}, {1.00f, 0.00f, 0.50f}};
  static const Station kBox[] = {{0.00f, 0.92f, 0.18f}, {0.06f, 0.99f, 0.04f}, {0.20f, 1.00f, 0.00f}, {0.78f, 1.00f, 0.00f},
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
    std::array<Vec3, 5> p = {Vec3(w, deck, z), Vec3(w * 0.995f, std::max(trim, chineY), z),
                             Vec3(w * 0.93f, chineY, z), Vec3(w * 0.58f, bottom + (chineY - bottom) * 0.18f, z),
                             Vec3(0, bottom, z)};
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
      {0, 0, 0.5f * L},         // leading edge at the water
      {0, 0.42f * H, 0.26f * L},  // the leading edge curves back...
      {0, 0.78f * H, -0.08f * L},
      {0, H, -0.42f * L},       // ...to the swept tip
      {0, 0.62f * H, -0.36f * L},  // trailing edge, hollowed
      {0, 0.22f * H, -0.40f * L},
      {0, 0, -0.5f * L},        // trailing edge at the water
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
// rises out of the sea instead of ending in a wall. The faces next to the crest are foam (sub-mesh 1).
void BuildWave(Mesh& m, float length, float width, float height, int segments) {
  segments = std::clamp(segments, 2, 256);
  struct P { float z, y; };
  // Front (-z) face is steep and slightly concave, the back slopes away gently.
  const P profile[] = {{-0.50f, 0.00f}, {-0.34f, 0.18f}, {-0.20f, 0.52f}, {-0.07f, 0.90f},
                       {0.04f, 1.00f},  {0.18f, 0.72f},  {0.34f, 0.30f},  {0.50f, 0.00f}};
  const int kProfile = static_cast<int>(sizeof(profile) / sizeof(profile[0]));
  // Full height through the middle, easing down over the outer quarter at each end.
  auto heightAt = [&](int i) {
    float u = static_cast<float>(i) / segments;
    auto ease = [](float x) {
      x = std::clamp(x, 0.f, 1.f);
      return x * x * (3 - 2 * x);
    };
    return ease(u / 0.28f) * ease((1 - u) / 0.28f);
  };
  auto point = [&](int i, int k) {
    float u = static_cast<float>(i) / segments;
    float e = heightAt(i);
    // The ends narrow as they sink, so the wave's foot is a long lens rather than a slab.
    float w = width * (0.55f + 0.45f * e);
    // Crest leans a little along x for a less regular line.
    float lean = 0.04f * width * std::sin(2 * kPi * u);
    return Vec3((u - 0.5f) * length, profile[k].y * e * height, profile[k].z * w + (profile[k].y > 0 ? lean * e : 0));
  };
  FlatBuilder b;
  std::vector<float> flatY;  // per vertex: how far blend shape 0 lowers it
  for (int i = 0; i < segments; ++i) {
    for (int k = 0; k + 1 < kProfile; ++k) {
      b.Use(k == 3 || k == 4 ? 1 : 0);
      Vec3 p0 = point(i, k), p1 = point(i + 1, k), p2 = point(i + 1, k + 1), p3 = point(i, k + 1);
      float zc = (profile[k].z + profile[k + 1].z) * 0.5f;
      float dy = profile[k + 1].y - profile[k].y;
      // Up, and towards the side the slope faces.
      Vec3 out(0, 1, dy > 0 ? -1.f : (dy < 0 ? 1.f : zc));
      float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
      float v0 = static_cast<float>(k) / (kProfile - 1), v1 = static_cast<float>(k + 1) / (kProfile - 1);
      b.Quad(p0, p1, p2, p3, out, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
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

}  // namespace art
