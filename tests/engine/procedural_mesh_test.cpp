// The game's scenery shapes and the ProceduralMesh component that puts them on objects: faces that
// wind outwards (a face wound inwards is culled and leaves a hole), every colour sub-mesh present,
// footprints within the asked size, seeds that vary shapes and reproduce them, and one shared mesh
// per parameter set.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/procedural_mesh.h"
#include "engine/serialize/scene_file.h"
#include "support/world.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Six times the signed volume about `centre`: positive when the faces wind outwards from it.
float SignedVolume6(const Mesh& m, Vec3 centre) {
  // Sums one triple product per triangle. Each equals a face's winding normal, twice its area
  // long, dotted with the offset from `centre` to the face. A unit cube about its centre has 12
  // faces adding 1 × 0.5 each, so 6 in all.
  float v = 0;
  const auto& p = m.Vertices();
  std::vector<uint32_t> t = m.AllTriangles();
  // The third corner goes before the second in the cross product, the order this engine's front
  // faces need. Swapping them flips the sign of the whole sum.
  for (size_t i = 0; i < t.size(); i += 3)
    v += glm::dot(p[t[i]] - centre, glm::cross(p[t[i + 2]] - centre, p[t[i + 1]] - centre));
  return v;
}

// One row of the table below. Rows are filled by position, so a new field belongs at the end with
// a default, as `segments` has. `name` also becomes the test's suffix, so it must be unique and
// hold only characters gtest accepts.
struct SceneryCase {
  MeshShape shape;
  const char* name;
  Vec3 size;
  int subMeshes;
  bool solid;          // encloses its centre: must have positive volume about it
  Vec3 footprintSlack; // how far bounds may exceed size (fins and fronds reach out)
  int segments = 0;
};

class SceneryShapeTest : public ::testing::TestWithParam<SceneryCase> {};

TEST_P(SceneryShapeTest, EverySubMeshIsThereFacesWindOutAndTheShapeKeepsToItsSize) {
  const SceneryCase& c = GetParam();
  // The fixed seed 3 keeps the seeded shapes the same from run to run, so the bounds and slack in
  // the table can be tight.
  auto m = MeshBuilder::Make(c.shape, c.size, c.segments, 3);
  ASSERT_EQ(m->SubMeshCount(), c.subMeshes);
  for (int s = 0; s < m->SubMeshCount(); ++s) EXPECT_FALSE(m->Triangles(s).empty()) << c.name << " sub-mesh " << s;
  // Fatal, because the loop below indexes the normals with vertex indices and would read past the
  // end of a shorter array.
  ASSERT_EQ(m->Normals().size(), m->Vertices().size());
  const auto& p = m->Vertices();
  for (int s = 0; s < m->SubMeshCount(); ++s) {
    const auto& t = m->Triangles(s);
    for (size_t i = 0; i < t.size(); i += 3) {
      // The cross product in front-face order: it points out of the front of the triangle, and its
      // length is twice the triangle's area.
      Vec3 w = glm::cross(p[t[i + 2]] - p[t[i]], p[t[i + 1]] - p[t[i]]);
      // Must come before the normalize below, which would divide by zero for a triangle without
      // area.
      ASSERT_GT(glm::length(w), 0) << c.name << ": degenerate triangle";
      // Only the first corner's normal is compared. A dot product of 0.99 allows about 8 degrees
      // between the stored normal and the face.
      ASSERT_GT(glm::dot(glm::normalize(w), m->Normals()[t[i]]), 0.99f) << c.name << ": normal against winding";
    }
  }
  Bounds b = m->LocalBounds();
  // For a closed mesh the sum is the same about any point, but with an open side it depends on the
  // centre, so the middle of the bounds is used. Shapes that do not enclose that point are left
  // out.
  if (c.solid) {
    EXPECT_GT(SignedVolume6(*m, b.center), 0) << c.name << " winds inwards";
  }
  Vec3 size = b.Size();
  for (int k = 0; k < 3; ++k) {
    // The slack is added to the whole extent of an axis, not to each side. The island asks for
    // height 3 with slack 1.2, so its bounds may be up to 4.2 high and must be more than 1.5.
    EXPECT_LE(size[k], c.size[k] + c.footprintSlack[k] + 1e-3f) << c.name << " axis " << k;
    EXPECT_GT(size[k], c.size[k] * 0.5f) << c.name << " axis " << k << " is far smaller than asked";
  }
}

// The generator at the end names each test after its row, not its shape, since three rows share
// ShipHull and gtest refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SceneryShapeTest,
    ::testing::Values(
        // Islands and rocks reach below the water line (their skirt and foot) beyond their height.
        SceneryCase{MeshShape::Island, "Island", Vec3(24, 3, 18), 2, true, Vec3(0, 1.2f, 0)},
        SceneryCase{MeshShape::Rock, "Rock", Vec3(4, 3, 3), 2, true, Vec3(0, 1.3f, 0)},
        SceneryCase{MeshShape::PalmTree, "PalmTree", Vec3(3, 5, 3), 2, false, Vec3(2, 0, 2)},
        SceneryCase{MeshShape::Bush, "Bush", Vec3(2, 1.2f, 2), 1, true, Vec3(0.3f, 0.3f, 0.3f)},
        SceneryCase{MeshShape::Tree, "Tree", Vec3(3, 4, 3), 2, true, Vec3(1, 0.3f, 1)},
        SceneryCase{MeshShape::Quay, "Quay", Vec3(12, 1.2f, 5), 3, true, Vec3(0, 2.0f, 0)},
        SceneryCase{MeshShape::Crane, "Crane", Vec3(2.4f, 7, 6), 3, true, Vec3(0.3f, 0.1f, 4)},
        SceneryCase{MeshShape::Shed, "Shed", Vec3(4, 2.5f, 6), 3, true, Vec3(0.6f, 1.6f, 0.6f)},
        SceneryCase{MeshShape::CargoBox, "CargoBox", Vec3(1, 1, 1.6f), 2, true, Vec3(0)},
        SceneryCase{MeshShape::Coin, "Coin", Vec3(1, 1, 0.15f), 2, true, Vec3(0)},
        SceneryCase{MeshShape::Cabin, "Cabin", Vec3(1.4f, 1, 1.2f), 3, true, Vec3(0.2f, 0, 0.2f)},
        SceneryCase{MeshShape::Funnel, "Funnel", Vec3(0.5f, 1, 0.5f), 2, true, Vec3(0, 0, 0.2f)},
        SceneryCase{MeshShape::SharkBody, "SharkBody", Vec3(0.9f, 0.8f, 4), 2, true, Vec3(1.1f, 0.2f, 0.1f)},
        SceneryCase{MeshShape::SharkTail, "SharkTail", Vec3(0.08f, 1, 1), 1, false, Vec3(0)},
        // Hull styles (the segments field): the tug's and trawler's decks rise towards the bow.
        SceneryCase{MeshShape::ShipHull, "TugHull", Vec3(1.8f, 0.8f, 4), 3, true, Vec3(0, 0.37f, 0), 1},
        SceneryCase{MeshShape::ShipHull, "TrawlerHull", Vec3(2, 0.9f, 5.5f), 3, true, Vec3(0, 0.28f, 0), 2},
        SceneryCase{MeshShape::ShipHull, "ContainerHull", Vec3(2.9f, 1.2f, 9), 3, true, Vec3(0, 0.05f, 0), 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneryShapes, SeedsVaryTheNaturalShapesAndReproduceThem) {
  for (MeshShape shape : {MeshShape::Island, MeshShape::Rock, MeshShape::PalmTree, MeshShape::Bush, MeshShape::Tree}) {
    auto a = MeshBuilder::Make(shape, Vec3(10, 3, 8), 0, 1);
    auto again = MeshBuilder::Make(shape, Vec3(10, 3, 8), 0, 1);
    auto other = MeshBuilder::Make(shape, Vec3(10, 3, 8), 0, 2);
    // Compares the floats exactly: the same seed must give the same vertices in the same order,
    // not merely a similar shape.
    EXPECT_EQ(a->Vertices(), again->Vertices()) << "shape " << static_cast<int>(shape);
    EXPECT_NE(a->Vertices(), other->Vertices()) << "shape " << static_cast<int>(shape);
  }
}

TEST(SceneryShapes, IslandIsSandAtTheWaterAndGrassOnTop) {
  auto m = MeshBuilder::Make(MeshShape::Island, Vec3(20, 4, 20), 0, 5);
  const auto& p = m->Vertices();
  // Each extreme starts beyond any real height, so the first vertex replaces it. A mesh with no
  // grass would leave grassTop at -1e9 and fail the height check below.
  float sandTop = -1e9f, grassLow = 1e9f, grassTop = -1e9f;
  for (uint32_t i : m->Triangles(0)) sandTop = std::max(sandTop, p[i].y);
  for (uint32_t i : m->Triangles(1)) {
    grassLow = std::min(grassLow, p[i].y);
    grassTop = std::max(grassTop, p[i].y);
  }
  EXPECT_LT(sandTop, 1.2f) << "the beach stays low";
  EXPECT_GT(grassLow, 0.2f) << "no grass at the water's edge";
  // The asked height of 4 is measured from y = 0, the water line, so the skirt below it does not
  // count towards the peak.
  EXPECT_NEAR(grassTop, 4, 0.3f);
  // Every sand face above the water looks up or out, never down into the sea: seen from above the
  // beach is never a hole.
  for (size_t i = 0; i < m->Triangles(0).size(); i += 3) {
    // The face's first corner stands for the whole face, both for its height and for its normal.
    uint32_t v = m->Triangles(0)[i];
    if (p[v].y > 0.05f) {
      EXPECT_GT(m->Normals()[v].y, 0) << "sand face " << i / 3 << " faces down";
    }
  }
}

class ProceduralMeshTest : public testing::WorldTest {
 protected:
  // The mesh cache is static and outlives a test's world. Without the clear, meshes left by an
  // earlier test would be counted by the CacheSize and Prewarm checks below.
  void SetUp() override {
    WorldTest::SetUp();
    ProceduralMesh::ClearCache();
  }
};

TEST_F(ProceduralMeshTest, FillsTheFilterAddingOneAndSharesEqualParameters) {
  GameObject& a = scene().CreateGameObject("A");
  auto& pa = a.AddComponent<ProceduralMesh>();  // created on a live object: OnCreate runs at once
  pa.shape = MeshShape::Rock;
  pa.size = Vec3(3, 2, 3);
  pa.seed = 4;
  // OnCreate has already run with the default fields, so the values set above reach the filter
  // only through this call.
  pa.Rebuild();
  GameObject& b = scene().CreateGameObject("B");
  b.AddComponent<MeshFilter>();
  auto& pb = b.AddComponent<ProceduralMesh>();
  pb.shape = MeshShape::Rock;
  pb.size = Vec3(3, 2, 3);
  pb.seed = 4;
  pb.Rebuild();
  ASSERT_NE(a.GetComponent<MeshFilter>(), nullptr) << "a missing filter is added";
  EXPECT_EQ(b.GetComponents<MeshFilter>().size(), 1u) << "an existing filter is used, not doubled";
  // Compares pointers: equal parameters must give the very same mesh, not two equal ones.
  EXPECT_EQ(a.GetComponent<MeshFilter>()->SharedMesh(), b.GetComponent<MeshFilter>()->SharedMesh());
  // The seed is part of what identifies a shared mesh, so B moves to another mesh while A keeps
  // the old one.
  pb.seed = 5;
  pb.Rebuild();
  EXPECT_NE(a.GetComponent<MeshFilter>()->SharedMesh(), b.GetComponent<MeshFilter>()->SharedMesh());
  EXPECT_GT(b.GetComponent<MeshFilter>()->SharedMesh()->TriangleCount(), 0);
}

TEST_F(ProceduralMeshTest, ASceneFileBuildsItsShapesAndABadSizeIsAnErrorNamingTheObject) {
  LogCapture log;
  // A template's copies are built the way a level layout builds its islands.
  auto text = R"({"objects": [{"name": "Layout", "children": [
      {"name": "Isle", "components": [{"type": "ProceduralMesh", "shape": "Island", "size": [20, 3, 16], "seed": 9},
                                      {"type": "MeshRenderer"}]},
      {"name": "Isle2", "components": [{"type": "ProceduralMesh", "shape": "Island", "size": [20, 3, 16], "seed": 9}]},
      {"name": "Sea", "components": [{"type": "ProceduralMesh", "shape": "Plane", "size": [50, 0, 50], "segments": 4}]},
      {"name": "Flat", "components": [{"type": "ProceduralMesh", "shape": "Crane", "size": [2, 0, 5]}]}]}]})";
  std::vector<ContentError> errors;
  auto roots = SceneFile::ReadText(text, "test.json", errors);
  ASSERT_EQ(roots.size(), 1u);
  // The components come alive here, so the log capture must already exist to catch the error from
  // Flat.
  Instantiate(*roots[0]);
  GameObject* isle = scene().FindByName("Isle");
  GameObject* isle2 = scene().FindByName("Isle2");
  ASSERT_TRUE(isle && isle2);
  ASSERT_NE(isle->GetComponent<MeshFilter>(), nullptr);
  EXPECT_EQ(isle->GetComponent<MeshFilter>()->SharedMesh()->SubMeshCount(), 2);
  EXPECT_EQ(isle->GetComponent<MeshFilter>()->SharedMesh(), isle2->GetComponent<MeshFilter>()->SharedMesh());
  // Isle and Isle2 have equal parameters and share one entry, Sea adds the second, and the refused
  // Flat adds none.
  EXPECT_EQ(ProceduralMesh::CacheSize(), 2u) << "one island and the sea";
  ASSERT_NE(scene().FindByName("Sea")->GetComponent<MeshFilter>(), nullptr) << "a plane's zero roughness is fine";
  // Four segments a side make 4 × 4 squares of two triangles each, so 32.
  EXPECT_EQ(scene().FindByName("Sea")->GetComponent<MeshFilter>()->SharedMesh()->TriangleCount(), 32);
  // The crane's height of 0 is refused, and the object is left without a filter rather than with
  // an empty mesh.
  EXPECT_EQ(scene().FindByName("Flat")->GetComponent<MeshFilter>(), nullptr);
  EXPECT_TRUE(log.Contains("ProceduralMesh on 'Layout/Flat'")) << "the error names the object";
}

TEST_F(ProceduralMeshTest, PrewarmBuildsATemplatesMeshesSoItsCopiesBuildNone) {
  // An inactive part counts: a layout's passage boom or a ship's spare model starts switched off.
  auto text = R"({"objects": [{"name": "Layout", "children": [
      {"name": "Isle", "components": [{"type": "ProceduralMesh", "shape": "Island", "size": [20, 3, 16], "seed": 9}]},
      {"name": "Isle2", "components": [{"type": "ProceduralMesh", "shape": "Island", "size": [20, 3, 16], "seed": 9}]},
      {"name": "Off", "active": false, "children": [
        {"name": "Rock", "components": [{"type": "ProceduralMesh", "shape": "Rock", "size": [3, 2, 3], "seed": 2}]}]}]}]})";
  std::vector<ContentError> errors;
  auto roots = SceneFile::ReadText(text, "test.json", errors);
  ASSERT_EQ(roots.size(), 1u);
  ASSERT_TRUE(errors.empty());
  EXPECT_EQ(ProceduralMesh::CacheSize(), 0u) << "reading a template builds nothing";
  // Prewarm returns how many meshes it built, not how many components it visited: three components
  // here, but two distinct parameter sets.
  EXPECT_EQ(ProceduralMesh::Prewarm(*roots[0]), 2u) << "one island (two objects share it) and the rock";
  EXPECT_EQ(ProceduralMesh::Prewarm(*roots[0]), 0u) << "a second prewarm finds them all built";
  // Segments is 0 because the file gives none. The arguments must match the file's values exactly,
  // or this would build a third mesh and break the count below.
  std::shared_ptr<Mesh> island = ProceduralMesh::Shared(MeshShape::Island, Vec3(20, 3, 16), 0, 9);
  Instantiate(*roots[0]);
  EXPECT_EQ(ProceduralMesh::CacheSize(), 2u) << "the copy built no mesh of its own";
  // The copy must hold the same mesh object that was cached before it was instantiated.
  EXPECT_EQ(scene().FindByName("Isle")->GetComponent<MeshFilter>()->SharedMesh(), island.get());
}

}  // namespace
}  // namespace engine
