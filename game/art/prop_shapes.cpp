// Man-made and animal shapes: quays, cranes, sheds, cargo boxes, coins, a ship's cabin and funnel,
// and the shark's body and tail. Sub-meshes split each shape by colour so one template can give
// each part its palette material.
#include "game/art/art_shapes.h"

#include "engine/render/flat_builder.h"

#include <algorithm>
#include <cmath>

namespace art {

using namespace engine;
using namespace engine::shapes;

// A deck of planks (sub-mesh 0) on posts (sub-mesh 1) with bollards along the seaward edge
// (+z, sub-mesh 2). The deck's top is at y = size.y; posts reach 1.6 below the water line.
void BuildQuay(FlatBuilder& b, Vec3 size, int segments, uint32_t seed) {
  const float hx = size.x * 0.5f, hz = size.z * 0.5f, top = size.y;
  const int planks = std::clamp(segments > 0 ? segments : static_cast<int>(std::round(size.z / 0.9f)), 1, 64);
  ShapeRandom rnd(seed);
  b.Use(0);
  const float pitch = size.z / planks, thick = 0.22f;
  for (int i = 0; i < planks; ++i) {
    float z0 = -hz + pitch * i + pitch * 0.04f, z1 = -hz + pitch * (i + 1) - pitch * 0.04f;
    float lift = rnd.Range(0, 0.035f);  // planks never lie quite level
    AddBox(b, {-hx, top - thick + lift, z0}, {hx, top + lift, z1});
  }
  // Stringers under the planks so the gaps show wood, not water.
  b.Use(1);
  AddBox(b, {-hx + 0.1f, top - thick - 0.25f, -hz}, {hx - 0.1f, top - thick + 0.01f, hz});
  const int postsX = std::max(2, static_cast<int>(std::round(size.x / 3)) + 1);
  const int postsZ = std::max(2, static_cast<int>(std::round(size.z / 3)) + 1);
  for (int i = 0; i < postsX; ++i) {
    for (int j = 0; j < postsZ; ++j) {
      if (i != 0 && i != postsX - 1 && j != 0 && j != postsZ - 1) continue;  // only round the edge
      float x = -hx + 0.25f + (size.x - 0.5f) * i / (postsX - 1);
      float z = -hz + 0.25f + (size.z - 0.5f) * j / (postsZ - 1);
      AddPrism(b, {x, -1.6f, z}, top + 1.6f - 0.02f, 0.2f, 0.2f, 6);
    }
  }
  b.Use(2);
  const int bollards = std::max(2, static_cast<int>(size.x / 3.5f));
  for (int i = 0; i < bollards; ++i) {
    float x = -hx + size.x * (i + 0.5f) / bollards;
    AddPrism(b, {x, top, hz - 0.35f}, 0.32f, 0.16f, 0.13f, 6);
    AddPrism(b, {x, top + 0.32f, hz - 0.35f}, 0.08f, 0.2f, 0.2f, 6);
  }
}

// A harbour crane: a portal on four legs, a machine house, an A-frame, a jib reaching out over +z
// with a hook, and a counterweight behind. Sub-mesh 0 the steel (crane yellow), 1 the house,
// 2 the dark bits (cable, hook, counterweight). size: x the portal's width, y the A-frame's top,
// z the jib's reach from the centre.
void BuildCrane(FlatBuilder& b, Vec3 size) {
  const float W = size.x * 0.5f, H = size.y, L = size.z;
  const float deck = H * 0.5f, leg = std::max(0.08f, size.x * 0.06f);
  b.Use(0);
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) AddBox(b, {sx * W - leg, 0, sz * W - leg}, {sx * W + leg, deck, sz * W + leg});
  // Braces: a cross on each side of the portal.
  for (float sx : {-1.f, 1.f}) {
    AddStrut(b, {sx * W, 0.2f, -W}, {sx * W, deck * 0.9f, W}, leg * 0.5f, leg * 0.5f, 4);
    AddStrut(b, {sx * W, 0.2f, W}, {sx * W, deck * 0.9f, -W}, leg * 0.5f, leg * 0.5f, 4);
  }
  AddBox(b, {-W - leg, deck, -W - leg}, {W + leg, deck + leg * 2, W + leg});  // the platform
  b.Use(1);
  const float houseTop = deck + leg * 2 + H * 0.16f;
  AddBox(b, {-W * 0.8f, deck + leg * 2, -W * 0.9f}, {W * 0.8f, houseTop, W * 0.7f});
  b.Use(0);
  // A-frame from the house roof to the apex.
  const Vec3 apex(0, H, -W * 0.2f);
  for (float sx : {-1.f, 1.f}) {
    AddStrut(b, {sx * W * 0.6f, houseTop, W * 0.4f}, apex, leg * 0.6f, leg * 0.5f, 4);
    AddStrut(b, {sx * W * 0.6f, houseTop, -W * 0.8f}, apex, leg * 0.6f, leg * 0.5f, 4);
  }
  // The jib: a box beam out to the reach, rising a little, tied back to the apex.
  const float jibY = houseTop + H * 0.06f;
  const Vec3 jibRoot(0, jibY, W * 0.5f), jibTip(0, jibY + H * 0.08f, L);
  AddStrut(b, jibRoot, jibTip, leg * 1.3f, leg * 0.8f, 4);
  AddStrut(b, apex, jibTip, leg * 0.25f, leg * 0.25f, 4);
  // Counter-jib behind, with its weight.
  const Vec3 backTip(0, jibY, -L * 0.35f - W);
  AddStrut(b, {0, jibY, -W * 0.6f}, backTip, leg * 1.1f, leg * 1.1f, 4);
  AddStrut(b, apex, backTip, leg * 0.25f, leg * 0.25f, 4);
  b.Use(2);
  AddBox(b, backTip + Vec3(-W * 0.5f, -H * 0.12f, -0.05f), backTip + Vec3(W * 0.5f, H * 0.02f, W * 0.7f));
  const Vec3 hookTop = jibTip + (jibRoot - jibTip) * 0.12f;
  const Vec3 hook = Vec3(hookTop.x, deck * 0.75f, hookTop.z);
  AddStrut(b, hookTop, hook, 0.03f, 0.03f, 4);
  AddBox(b, hook - Vec3(0.18f, 0.3f, 0.18f), hook + Vec3(0.18f, 0, 0.18f));
}

// A shed with a gable roof: walls and gables (sub-mesh 0), roof slabs with an overhang (sub-mesh
// 1), a big door on the +z end and windows along the sides (sub-mesh 2). size: x width, y the
// walls' height, z depth; the ridge runs along z and rises 0.35 of the width above the walls.
void BuildShed(FlatBuilder& b, Vec3 size) {
  const float hx = size.x * 0.5f, hz = size.z * 0.5f, wall = size.y, ridge = wall + size.x * 0.35f;
  b.Use(0);
  AddBox(b, {-hx, 0, -hz}, {hx, wall, hz});
  for (float sz : {-1.f, 1.f}) b.Tri({-hx, wall, sz * hz}, {hx, wall, sz * hz}, {0, ridge, sz * hz}, {0, 0, sz});
  b.Use(1);
  const float over = 0.25f, t = 0.12f;
  for (float sx : {-1.f, 1.f}) {
    Vec3 eave(sx * (hx + over), wall - over * 0.7f, 0), peak(0, ridge, 0);
    Vec3 up(0, t, 0);
    Vec3 a = eave + Vec3(0, 0, -hz - over), c = eave + Vec3(0, 0, hz + over);
    Vec3 d = peak + Vec3(0, 0, -hz - over), e = peak + Vec3(0, 0, hz + over);
    Vec3 outTop(sx * (ridge - wall), hx, 0);
    b.Quad(a + up, c + up, e + up, d + up, outTop);  // the slope, seen from above
    b.Quad(a, c, e, d, -outTop);                     // its underside
    b.Quad(a, c, c + up, a + up, {sx, 0, 0});        // the eave's edge
    b.Quad(a, d, d + up, a + up, {0, 0, -1});        // the gable-end edges
    b.Quad(c, e, e + up, c + up, {0, 0, 1});
  }
  b.Use(2);
  AddBox(b, {-hx * 0.45f, 0, hz - 0.02f}, {hx * 0.45f, wall * 0.78f, hz + 0.06f});
  for (float sx : {-1.f, 1.f}) {
    for (float zf : {-0.5f, 0.f, 0.5f}) {
      float z = zf * size.z * 0.75f;
      AddBox(b, {sx * hx - 0.05f, wall * 0.5f, z - 0.3f}, {sx * hx + 0.05f, wall * 0.8f, z + 0.3f});
    }
  }
}

// A shipping box: the body (sub-mesh 0) inside a frame of corner posts and rails (sub-mesh 1), so
// a random pair of palette colours reads as a container from any side.
void BuildCargoBox(FlatBuilder& b, Vec3 size) {
  const Vec3 h = size * 0.5f;
  const float t = 0.1f * std::min(size.x, std::min(size.y, size.z));
  const float inset = t * 0.3f;
  b.Use(0);
  AddBox(b, -h + Vec3(inset), h - Vec3(inset));
  b.Use(1);
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) {
      Vec3 c(sx * (h.x - t * 0.5f), 0, sz * (h.z - t * 0.5f));
      AddBox(b, c + Vec3(-t * 0.5f, -h.y, -t * 0.5f), c + Vec3(t * 0.5f, h.y, t * 0.5f));
    }
  for (float sy : {-1.f, 1.f}) {
    float y = sy * (h.y - t * 0.5f);
    for (float sz : {-1.f, 1.f})
      AddBox(b, {-h.x + t, y - t * 0.5f, sz * (h.z - t * 0.5f) - t * 0.5f},
             {h.x - t, y + t * 0.5f, sz * (h.z - t * 0.5f) + t * 0.5f});
    for (float sx : {-1.f, 1.f})
      AddBox(b, {sx * (h.x - t * 0.5f) - t * 0.5f, y - t * 0.5f, -h.z + t},
             {sx * (h.x - t * 0.5f) + t * 0.5f, y + t * 0.5f, h.z - t});
  }
}

// A coin standing up, its faces towards ±z: a raised gold centre (sub-mesh 0) in a rim (sub-mesh 1).
// size: x the diameter, z the thickness; `segments` facets around (default 14).
void BuildCoin(FlatBuilder& b, Vec3 size, int segments) {
  const int n = std::clamp(segments > 0 ? segments : 14, 6, 64);
  const float r = size.x * 0.5f, inner = r * 0.72f, ht = size.z * 0.5f, face = ht * 0.55f;
  auto at = [&](int i, float radius, float z) {
    float a = 2 * kPi * static_cast<float>(i % n) / n;
    return Vec3(std::sin(a) * radius, std::cos(a) * radius, z);
  };
  for (int i = 0; i < n; ++i) {
    Vec3 mid = at(i, 1, 0) + at(i + 1, 1, 0);
    b.Use(1);
    b.Quad(at(i, r, -face), at(i + 1, r, -face), at(i + 1, r, face), at(i, r, face), mid);  // the edge
    for (float s : {-1.f, 1.f}) {
      b.Quad(at(i, inner, s * face), at(i + 1, inner, s * face), at(i + 1, r, s * face), at(i, r, s * face), {0, 0, s});
      b.Use(0);
      b.Quad(at(i, inner, s * face), at(i + 1, inner, s * face), at(i + 1, inner, s * ht), at(i, inner, s * ht), mid);
      b.Tri({0, 0, s * ht}, at(i, inner, s * ht), at(i + 1, inner, s * ht), {0, 0, s});
      b.Use(1);
    }
  }
}

// A ship's deckhouse: walls (sub-mesh 0), a window band round the front and sides (sub-mesh 1) and
// a flat roof with a small overhang (sub-mesh 2). Stands on y = 0; the front is +z.
void BuildCabin(FlatBuilder& b, Vec3 size) {
  const Vec3 h = size * 0.5f;
  const float roofT = std::max(0.05f, size.y * 0.1f), over = std::max(0.04f, size.x * 0.06f);
  b.Use(0);
  AddBox(b, {-h.x, 0, -h.z}, {h.x, size.y - roofT, h.z});
  b.Use(1);
  const float w0 = size.y * 0.5f, w1 = size.y * 0.78f, out = 0.02f;
  AddBox(b, {-h.x + 0.05f, w0, h.z - 0.02f}, {h.x - 0.05f, w1, h.z + out});  // front
  for (float sx : {-1.f, 1.f})
    AddBox(b, {sx * h.x - (sx > 0 ? 0.02f : out), w0, -h.z + 0.08f}, {sx * h.x + (sx > 0 ? out : 0.02f), w1, h.z - 0.08f});
  b.Use(2);
  AddBox(b, {-h.x - over, size.y - roofT, -h.z - over * 0.5f}, {h.x + over, size.y, h.z + over * 1.5f});
}

// A funnel raked back towards -z: the stack (sub-mesh 0) with a band at the top (sub-mesh 1).
// size: x and z the base's width and depth, y the height; `segments` sides (default 8).
void BuildFunnel(FlatBuilder& b, Vec3 size, int segments) {
  const int n = std::clamp(segments > 0 ? segments : 8, 4, 32);
  const float rake = size.y * 0.18f;
  auto ring = [&](float t) {
    std::vector<Vec3> r;
    float k = 1 - 0.12f * t;
    for (int i = 0; i < n; ++i) {
      float a = 2 * kPi * (static_cast<float>(i) + 0.5f) / n;
      r.push_back({std::sin(a) * size.x * 0.5f * k, t * size.y, std::cos(a) * size.z * 0.5f * k - rake * t});
    }
    return r;
  };
  auto r0 = ring(0), r1 = ring(0.8f), r2 = ring(1);
  b.Use(0);
  JoinRings(b, r0, r1, 0);
  // The top: seen from above it reads as the stack's colour ringed by the band, not a black hole.
  CapRing(b, r2, {0, size.y, -rake}, {0, 1, 0});
  b.Use(1);
  JoinRings(b, r1, r2, 0);
}

// The shark's body, nose at +z and the tail's root at -z: a spindle of eight-sided rings, grey above
// (sub-mesh 0) and pale below (sub-mesh 1), with two pectoral fins. Centred on y = 0.
void BuildSharkBody(FlatBuilder& b, Vec3 size) {
  struct Station {
    float t, r, y;
  };  // t along the length (0 tail, 1 nose), radius and centre height
  const Station st[] = {{0.0f, 0.10f, 0.02f},   {0.2f, 0.42f, 0.0f},    {0.5f, 0.86f, 0.0f}, {0.66f, 1.0f, 0.0f},
                        {0.82f, 0.86f, -0.02f}, {0.93f, 0.52f, -0.06f}, {1.0f, 0.12f, -0.1f}};
  const int kSt = static_cast<int>(sizeof(st) / sizeof(st[0]));
  const int n = 8;
  const float hw = size.x * 0.5f, hh = size.y * 0.5f;
  std::vector<std::vector<Vec3>> rings;
  for (const Station& s : st) {
    std::vector<Vec3> r;
    for (int i = 0; i < n; ++i) {
      float a = 2 * kPi * (static_cast<float>(i) + 0.5f) / n;
      float y = std::cos(a);
      if (y < 0) y *= 0.75f;  // flatter belly
      r.push_back({std::sin(a) * hw * s.r, (y * s.r + s.y) * hh, (s.t - 0.5f) * size.z});
    }
    rings.push_back(std::move(r));
  }
  for (int k = 0; k + 1 < kSt; ++k) {
    const auto& a = rings[static_cast<size_t>(k)];
    const auto& c = rings[static_cast<size_t>(k + 1)];
    for (int i = 0; i < n; ++i) {
      int j = (i + 1) % n;
      Vec3 mid = (a[static_cast<size_t>(i)] + a[static_cast<size_t>(j)] + c[static_cast<size_t>(i)] + c[static_cast<size_t>(j)]) *
                 0.25f;
      b.Use(mid.y < -hh * 0.25f ? 1 : 0);
      Vec3 axis(0, (st[k].y + st[k + 1].y) * 0.5f * hh, mid.z);
      Vec3 out = mid - axis;
      if (k == kSt - 2) out.z += size.z * 0.1f;
      b.Quad(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)], c[static_cast<size_t>(j)], c[static_cast<size_t>(i)], out);
    }
  }
  // End caps: the tail's root and the nose tip.
  b.Use(0);
  CapRing(b, rings.front(), {0, st[0].y * hh, -0.5f * size.z}, {0, 0, -1});
  CapRing(b, rings.back(), {0, st[kSt - 1].y * hh, 0.5f * size.z + size.z * 0.02f}, {0, 0, 1});
  // Pectoral fins, swept back and down, both faces.
  for (float sx : {-1.f, 1.f}) {
    Vec3 root0(sx * hw * 0.7f, -hh * 0.35f, size.z * 0.2f), root1(sx * hw * 0.7f, -hh * 0.35f, size.z * 0.02f);
    Vec3 tip(sx * hw * 2.1f, -hh * 0.85f, -size.z * 0.08f);
    b.Tri(root0, root1, tip, {0, 1, 0});
    b.Tri(root0, root1, tip, {0, -1, 0});
  }
}

// The tail fin, standing in the plane x = 0 and reaching back from its root at z = 0 to -size.z,
// so a rotation about y at the root sways it. An upper lobe longer than the lower one.
void BuildSharkTail(FlatBuilder& b, Vec3 size) {
  const float H = size.y, L = size.z, t = size.x * 0.5f;
  const std::vector<Vec3> outline = {
      {0, 0.14f * H, 0},            // root, upper edge
      {0, 0.62f * H, -L},           // upper lobe's tip
      {0, 0.08f * H, -0.52f * L},   // the fork
      {0, -0.38f * H, -0.86f * L},  // lower lobe's tip
      {0, -0.12f * H, 0},           // root, lower edge
  };
  for (float side : {-1.f, 1.f}) {
    Vec3 ridge(side * t, 0.02f * H, -0.22f * L);
    for (size_t i = 0; i < outline.size(); ++i) {
      const Vec3& p = outline[i];
      const Vec3& q = outline[(i + 1) % outline.size()];
      b.Tri(p, q, ridge, Vec3(side, 0, 0));
    }
  }
}

}  // namespace art
