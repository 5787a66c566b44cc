// The game's art shapes, registered by name at start-up: each builds the very mesh it built before it
// moved out of the engine (fingerprints of every stream), its faces wind outwards (a face wound inwards
// is culled and leaves a hole), every colour sub-mesh is there, footprints keep to the asked size,
// seeds vary the natural shapes and reproduce them, and the land shapes are the ones the shore bakes.
#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"
#include "support/mesh_fingerprint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace engine;

// Taken from the builders as they were in engine/render, before the move: a changed fingerprint is a
// changed mesh, on purpose (then update the row and say why) or by accident. Changed since: the
// wave's two rows, for its curling crest and spray.
TEST(ArtShapes, EveryShapeBuildsTheMeshItBuiltBeforeItMoved) {
  struct Row {
    const char* shape;
    Vec3 size;
    int segments;
    uint32_t seed;
    uint64_t fingerprint;
  };
  const Row rows[] = {
      {"ShipHull", Vec3(1.2f, 0.6f, 3.0f), 0, 0u, 0xf075af4338a03626ull},
      {"ShipHull", Vec3(1.8f, 0.8f, 4.0f), 1, 0u, 0x6316ab2f12c5c1c7ull},
      {"ShipHull", Vec3(2.0f, 0.9f, 5.5f), 2, 0u, 0x30bcf1081879f1ccull},
      {"ShipHull", Vec3(2.9f, 1.2f, 9.0f), 3, 0u, 0xd8de797fa7deff54ull},
      {"Fin", Vec3(0.08f, 0.7f, 0.8f), 0, 0u, 0x4495c2dfac8f8744ull},
      {"Wave", Vec3(4.0f, 1.0f, 2.0f), 8, 0u, 0xdc65b5f3bde32938ull},
      {"Wave", Vec3(12.0f, 2.5f, 5.0f), 0, 0u, 0x0d7a16aa81da8ffdull},
      {"Island", Vec3(24.0f, 3.0f, 18.0f), 0, 7u, 0x91f2d1ca875e032cull},
      {"Island", Vec3(20.0f, 4.0f, 20.0f), 30, 5u, 0xfa3cb250374d087dull},
      {"Rock", Vec3(4.0f, 3.0f, 3.0f), 0, 3u, 0x403b67a75aa91c47ull},
      {"Rock", Vec3(2.0f, 1.5f, 2.5f), 0, 11u, 0x7260bb8630230a74ull},
      {"PalmTree", Vec3(3.0f, 5.0f, 3.0f), 0, 2u, 0x6c6500fdd8abaebcull},
      {"PalmTree", Vec3(3.0f, 5.0f, 3.0f), 7, 9u, 0xe8d28b5bdfc2fe31ull},
      {"Bush", Vec3(2.0f, 1.2f, 2.0f), 0, 4u, 0xbca545844e5fd462ull},
      {"Tree", Vec3(3.0f, 4.0f, 3.0f), 0, 6u, 0xe1bc5aed391e70deull},
      {"Quay", Vec3(12.0f, 1.2f, 5.0f), 0, 1u, 0xca8e7ddf5a9926a5ull},
      {"Quay", Vec3(10.0f, 1.0f, 4.0f), 6, 2u, 0x6a3926016c57b3b2ull},
      {"Crane", Vec3(2.4f, 7.0f, 6.0f), 0, 0u, 0x7c98269ca391341eull},
      {"Shed", Vec3(4.0f, 2.5f, 6.0f), 0, 0u, 0xa77e2cf8bb44b34full},
      {"CargoBox", Vec3(1.0f, 1.0f, 1.6f), 0, 0u, 0xa7fa2f328b6fb67full},
      {"Coin", Vec3(1.0f, 1.0f, 0.15f), 0, 0u, 0x87a39211133b39c8ull},
      {"Coin", Vec3(1.0f, 1.0f, 0.15f), 20, 0u, 0xb198c84de50f3c8dull},
      {"Cabin", Vec3(1.4f, 1.0f, 1.2f), 0, 0u, 0xfcbfd2ee9313d9f2ull},
      {"Funnel", Vec3(0.5f, 1.0f, 0.5f), 0, 0u, 0x04d4e5236212090bull},
      {"Funnel", Vec3(0.5f, 1.0f, 0.5f), 6, 0u, 0x17e5c274001fde16ull},
      {"SharkBody", Vec3(0.9f, 0.8f, 4.0f), 0, 0u, 0x2294507449cc5bffull},
      {"SharkTail", Vec3(0.08f, 1.0f, 1.0f), 0, 0u, 0x612d67e4ae077769ull},
      {"Box", Vec3(2.0f, 1.0f, 3.0f), 0, 0u, 0x33fe91f17a2cf238ull},
      {"Cylinder", Vec3(1.0f, 2.0f, 1.0f), 16, 0u, 0x6e668e116e1bd88full},
      {"Plane", Vec3(40.0f, 0.3f, 40.0f), 24, 0u, 0x415fdbf08bc082d9ull},
      {"Sphere", Vec3(2.0f, 2.0f, 2.0f), 2, 0u, 0x0f41971dc0a4d81cull},
  };
  for (const Row& r : rows) {
    auto m = MeshBuilder::Make(r.shape, r.size, r.segments, r.seed);
    char want[24], got[24];
    std::snprintf(want, sizeof want, "%016llx", static_cast<unsigned long long>(r.fingerprint));
    std::snprintf(got, sizeof got, "%016llx", static_cast<unsigned long long>(testing_support::MeshFingerprint(*m).Value()));
    EXPECT_STREQ(got, want) << r.shape << " (" << r.size.x << ", " << r.size.y << ", " << r.size.z << ") segments " << r.segments
                            << " seed " << r.seed;
  }
}

TEST(ArtShapes, IslandsRocksAndQuaysAreLandAndNothingElseIs) {
  for (const char* name : {"Island", "Rock", "Quay"}) {
    const ShapeBuilder* s = MeshBuilder::Find(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(s->land) << name;
  }
  for (const char* name : {"ShipHull", "Wave", "PalmTree", "Crane", "SharkBody", "Plane"}) {
    const ShapeBuilder* s = MeshBuilder::Find(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_FALSE(s->land) << name;
  }
}

// The hull's deck faces up, and the bow is the pointed end: the hull is widest behind the middle.
TEST(ArtShapes, TheHullsDeckFacesUpAndItsBowIsPointed) {
  auto hull = MeshBuilder::Make("ShipHull", Vec3(1.2f, 0.6f, 3));
  for (uint32_t i : hull->Triangles(1)) EXPECT_NEAR(hull->Normals()[i].y, 1, 1e-5f);
  float bowWidth = 0, sternWidth = 0;
  for (const Vec3& p : hull->Vertices()) {
    if (p.z > 1.45f) bowWidth = std::max(bowWidth, std::abs(p.x));
    if (p.z < -1.4f) sternWidth = std::max(sternWidth, std::abs(p.x));
  }
  EXPECT_LT(bowWidth, 0.1f);
  EXPECT_GT(sternWidth, 0.4f);
}

// Six times the signed volume about `centre`: positive when the faces wind outwards from it.
float SignedVolume6(const Mesh& m, Vec3 centre) {
  float v = 0;
  const auto& p = m.Vertices();
  std::vector<uint32_t> t = m.AllTriangles();
  for (size_t i = 0; i < t.size(); i += 3)
    v += glm::dot(p[t[i]] - centre, glm::cross(p[t[i + 2]] - centre, p[t[i + 1]] - centre));
  return v;
}

struct SceneryCase {
  const char* shape;
  const char* name;
  Vec3 size;
  int subMeshes;
  bool solid;           // encloses its centre: must have positive volume about it
  Vec3 footprintSlack;  // how far bounds may exceed size (fins and fronds reach out)
  int segments = 0;
};

class SceneryShapeTest : public ::testing::TestWithParam<SceneryCase> {};

TEST_P(SceneryShapeTest, EverySubMeshIsThereFacesWindOutAndTheShapeKeepsToItsSize) {
  const SceneryCase& c = GetParam();
  auto m = MeshBuilder::Make(c.shape, c.size, c.segments, 3);
  ASSERT_EQ(m->SubMeshCount(), c.subMeshes);
  for (int s = 0; s < m->SubMeshCount(); ++s) EXPECT_FALSE(m->Triangles(s).empty()) << c.name << " sub-mesh " << s;
  ASSERT_EQ(m->Normals().size(), m->Vertices().size());
  const auto& p = m->Vertices();
  for (int s = 0; s < m->SubMeshCount(); ++s) {
    const auto& t = m->Triangles(s);
    for (size_t i = 0; i < t.size(); i += 3) {
      Vec3 w = glm::cross(p[t[i + 2]] - p[t[i]], p[t[i + 1]] - p[t[i]]);
      ASSERT_GT(glm::length(w), 0) << c.name << ": degenerate triangle";
      ASSERT_GT(glm::dot(glm::normalize(w), m->Normals()[t[i]]), 0.99f) << c.name << ": normal against winding";
    }
  }
  Bounds b = m->LocalBounds();
  if (c.solid) {
    EXPECT_GT(SignedVolume6(*m, b.center), 0) << c.name << " winds inwards";
  }
  Vec3 size = b.Size();
  for (int k = 0; k < 3; ++k) {
    EXPECT_LE(size[k], c.size[k] + c.footprintSlack[k] + 1e-3f) << c.name << " axis " << k;
    EXPECT_GT(size[k], c.size[k] * 0.5f) << c.name << " axis " << k << " is far smaller than asked";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SceneryShapeTest,
                         ::testing::Values(
                             // Islands and rocks reach below the water line (their skirt and foot) beyond their height.
                             SceneryCase{"Island", "Island", Vec3(24, 3, 18), 2, true, Vec3(0, 1.2f, 0)},
                             SceneryCase{"Rock", "Rock", Vec3(4, 3, 3), 2, true, Vec3(0, 1.3f, 0)},
                             SceneryCase{"PalmTree", "PalmTree", Vec3(3, 5, 3), 2, false, Vec3(2, 0, 2)},
                             SceneryCase{"Bush", "Bush", Vec3(2, 1.2f, 2), 1, true, Vec3(0.3f, 0.3f, 0.3f)},
                             SceneryCase{"Tree", "Tree", Vec3(3, 4, 3), 2, true, Vec3(1, 0.3f, 1)},
                             SceneryCase{"Quay", "Quay", Vec3(12, 1.2f, 5), 3, true, Vec3(0, 2.0f, 0)},
                             SceneryCase{"Crane", "Crane", Vec3(2.4f, 7, 6), 3, true, Vec3(0.3f, 0.1f, 4)},
                             SceneryCase{"Shed", "Shed", Vec3(4, 2.5f, 6), 3, true, Vec3(0.6f, 1.6f, 0.6f)},
                             SceneryCase{"CargoBox", "CargoBox", Vec3(1, 1, 1.6f), 2, true, Vec3(0)},
                             SceneryCase{"Coin", "Coin", Vec3(1, 1, 0.15f), 2, true, Vec3(0)},
                             SceneryCase{"Cabin", "Cabin", Vec3(1.4f, 1, 1.2f), 3, true, Vec3(0.2f, 0, 0.2f)},
                             SceneryCase{"Funnel", "Funnel", Vec3(0.5f, 1, 0.5f), 2, true, Vec3(0, 0, 0.2f)},
                             SceneryCase{"SharkBody", "SharkBody", Vec3(0.9f, 0.8f, 4), 2, true, Vec3(1.1f, 0.2f, 0.1f)},
                             SceneryCase{"SharkTail", "SharkTail", Vec3(0.08f, 1, 1), 1, false, Vec3(0)},
                             // Hull styles (the segments field): the tug's and trawler's decks rise towards the bow.
                             SceneryCase{"ShipHull", "CargoHull", Vec3(1.2f, 0.6f, 3), 3, true, Vec3(0)},
                             SceneryCase{"Fin", "Fin", Vec3(0.08f, 0.7f, 0.8f), 1, false, Vec3(0)},
                             SceneryCase{"Wave", "Wave", Vec3(4, 1, 2), 2, false, Vec3(0, 0.25f, 0.1f),
                                         8},  // spray over and ahead of the lip
                             SceneryCase{"ShipHull", "TugHull", Vec3(1.8f, 0.8f, 4), 3, true, Vec3(0, 0.37f, 0), 1},
                             SceneryCase{"ShipHull", "TrawlerHull", Vec3(2, 0.9f, 5.5f), 3, true, Vec3(0, 0.28f, 0), 2},
                             SceneryCase{"ShipHull", "ContainerHull", Vec3(2.9f, 1.2f, 9), 3, true, Vec3(0, 0.05f, 0), 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneryShapes, SeedsVaryTheNaturalShapesAndReproduceThem) {
  for (const char* shape : {"Island", "Rock", "PalmTree", "Bush", "Tree"}) {
    auto a = MeshBuilder::Make(shape, Vec3(10, 3, 8), 0, 1);
    auto again = MeshBuilder::Make(shape, Vec3(10, 3, 8), 0, 1);
    auto other = MeshBuilder::Make(shape, Vec3(10, 3, 8), 0, 2);
    EXPECT_EQ(a->Vertices(), again->Vertices()) << shape;
    EXPECT_NE(a->Vertices(), other->Vertices()) << shape;
  }
}

TEST(SceneryShapes, IslandIsSandAtTheWaterAndGrassOnTop) {
  auto m = MeshBuilder::Make("Island", Vec3(20, 4, 20), 0, 5);
  const auto& p = m->Vertices();
  float sandTop = -1e9f, grassLow = 1e9f, grassTop = -1e9f;
  for (uint32_t i : m->Triangles(0)) sandTop = std::max(sandTop, p[i].y);
  for (uint32_t i : m->Triangles(1)) {
    grassLow = std::min(grassLow, p[i].y);
    grassTop = std::max(grassTop, p[i].y);
  }
  EXPECT_LT(sandTop, 1.2f) << "the beach stays low";
  EXPECT_GT(grassLow, 0.2f) << "no grass at the water's edge";
  EXPECT_NEAR(grassTop, 4, 0.3f);
  // Every sand face above the water looks up or out, never down into the sea: seen from above the
  // beach is never a hole.
  for (size_t i = 0; i < m->Triangles(0).size(); i += 3) {
    uint32_t v = m->Triangles(0)[i];
    if (p[v].y > 0.05f) {
      EXPECT_GT(m->Normals()[v].y, 0) << "sand face " << i / 3 << " faces down";
    }
  }
}

}  // namespace
