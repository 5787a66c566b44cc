// The ProceduralMesh component that puts registered shapes on objects: the filter it fills, one
// shared mesh per parameter set, the errors of a bad shape or size, and the prewarm of a template.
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

// Each test starts with an empty ProceduralMesh cache and compares meshes by pointer, so equal
// addresses mean one shared mesh and different ones mean separate builds. Shapes arrive two ways:
// from code, where fields are set and Rebuild is called, or from JSON that SceneFile reads into a
// template and Instantiate copies into the scene. Both ways end in a MeshFilter holding a mesh
// from the cache. Failures surface at different stages, as a ContentError while reading or as a
// log line while building.
class ProceduralMeshTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The cache is static and outlives a test's scene. Two tests use the same cylinder (20, 3, 16,
    // seed 9), so a leftover entry would upset the exact counts from CacheSize and Prewarm.
    ProceduralMesh::ClearCache();
  }
};

TEST_F(ProceduralMeshTest, FillsTheFilterAddingOneAndSharesEqualParameters) {
  GameObject& a = scene().CreateGameObject("A");
  auto& pa = a.AddComponent<ProceduralMesh>();  // created on a live object: OnCreate runs at once
  pa.shape = "Sphere";
  pa.size = Vec3(3, 2, 3);
  pa.seed = 4;
  // The fields were set after AddComponent had already run OnCreate, so the mesh for these values
  // needs this explicit call.
  pa.Rebuild();
  GameObject& b = scene().CreateGameObject("B");
  b.AddComponent<MeshFilter>();
  auto& pb = b.AddComponent<ProceduralMesh>();
  pb.shape = "Sphere";
  pb.size = Vec3(3, 2, 3);
  pb.seed = 4;
  pb.Rebuild();
  ASSERT_NE(a.GetComponent<MeshFilter>(), nullptr) << "a missing filter is added";
  EXPECT_EQ(b.GetComponents<MeshFilter>().size(), 1u) << "an existing filter is used, not doubled";
  EXPECT_EQ(a.GetComponent<MeshFilter>()->SharedMesh(), b.GetComponent<MeshFilter>()->SharedMesh());
  // Only the seed differs now, which shows that it is part of what makes two parameter sets equal.
  pb.seed = 5;
  pb.Rebuild();
  EXPECT_NE(a.GetComponent<MeshFilter>()->SharedMesh(), b.GetComponent<MeshFilter>()->SharedMesh());
  EXPECT_GT(b.GetComponent<MeshFilter>()->SharedMesh()->TriangleCount(), 0);
}

TEST_F(ProceduralMeshTest, ASceneFileBuildsItsShapesAndABadSizeIsAnErrorNamingTheObject) {
  LogCapture log;
  // A template's copies are built the way a level layout builds its islands.
  auto text = R"({"objects": [{"name": "Layout", "children": [
      {"name": "Isle", "components": [{"type": "ProceduralMesh", "shape": "Cylinder", "size": [20, 3, 16], "seed": 9},
                                      {"type": "MeshRenderer"}]},
      {"name": "Isle2", "components": [{"type": "ProceduralMesh", "shape": "Cylinder", "size": [20, 3, 16], "seed": 9}]},
      {"name": "Sea", "components": [{"type": "ProceduralMesh", "shape": "Plane", "size": [50, 0, 50], "segments": 4}]},
      {"name": "Flat", "components": [{"type": "ProceduralMesh", "shape": "Box", "size": [2, 0, 5]}]}]}]})";
  std::vector<ContentError> errors;
  auto roots = SceneFile::ReadText(text, "test.json", errors);
  // Flat's zero height does not fail the read: the template still comes back whole, and the error
  // is only logged once its copy tries to build.
  ASSERT_EQ(roots.size(), 1u);
  Instantiate(*roots[0]);
  GameObject* isle = scene().FindByName("Isle");
  GameObject* isle2 = scene().FindByName("Isle2");
  ASSERT_TRUE(isle && isle2);
  ASSERT_NE(isle->GetComponent<MeshFilter>(), nullptr);
  EXPECT_EQ(isle->GetComponent<MeshFilter>()->SharedMesh()->SubMeshCount(), 2);
  EXPECT_EQ(isle->GetComponent<MeshFilter>()->SharedMesh(), isle2->GetComponent<MeshFilter>()->SharedMesh());
  // Isle and Isle2 share one entry, Sea adds the second, and the failed Flat leaves none behind.
  EXPECT_EQ(ProceduralMesh::CacheSize(), 2u) << "one drum and the sea";
  ASSERT_NE(scene().FindByName("Sea")->GetComponent<MeshFilter>(), nullptr) << "a plane's zero roughness is fine";
  // Four segments give 4 x 4 cells of two triangles each: 16 x 2 = 32.
  EXPECT_EQ(scene().FindByName("Sea")->GetComponent<MeshFilter>()->SharedMesh()->TriangleCount(), 32);
  // A failed build adds no filter, so the object stays without one.
  EXPECT_EQ(scene().FindByName("Flat")->GetComponent<MeshFilter>(), nullptr);
  EXPECT_TRUE(log.Contains("ProceduralMesh on 'Layout/Flat'")) << "the error names the object";
}

TEST_F(ProceduralMeshTest, AShapeNobodyRegisteredIsAnErrorInTheFileAndInCode) {
  std::vector<ContentError> errors;
  auto roots = SceneFile::ReadText(R"({"objects": [{"name": "Odd", "components": [
      {"type": "ProceduralMesh", "shape": "Teapot", "size": [1, 1, 1]}]}]})",
                                   "odd.json", errors);
  EXPECT_TRUE(roots.empty()) << "a file naming an unknown shape builds nothing";
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].ToString().find("Teapot"), std::string::npos) << errors[0].ToString();

  LogCapture log;
  GameObject& g = scene().CreateGameObject("Odd");
  auto& pm = g.AddComponent<ProceduralMesh>();
  pm.shape = "Teapot";
  // Code can assign a name that the file reader would refuse, so Rebuild checks it again and
  // returns null.
  EXPECT_EQ(pm.Rebuild(), nullptr);
  EXPECT_TRUE(log.Contains("ProceduralMesh on 'Odd': no shape is registered as 'Teapot'"));
  EXPECT_EQ(ProceduralMesh::Shared("Teapot", Vec3(1), 0, 0), nullptr);
}

TEST_F(ProceduralMeshTest, PrewarmBuildsATemplatesMeshesSoItsCopiesBuildNone) {
  // An inactive part counts: a layout's passage boom or a ship's spare model starts switched off.
  auto text = R"({"objects": [{"name": "Layout", "children": [
      {"name": "Isle", "components": [{"type": "ProceduralMesh", "shape": "Cylinder", "size": [20, 3, 16], "seed": 9}]},
      {"name": "Isle2", "components": [{"type": "ProceduralMesh", "shape": "Cylinder", "size": [20, 3, 16], "seed": 9}]},
      {"name": "Off", "active": false, "children": [
        {"name": "Rock", "components": [{"type": "ProceduralMesh", "shape": "Sphere", "size": [3, 2, 3], "seed": 2}]}]}]}]})";
  std::vector<ContentError> errors;
  auto roots = SceneFile::ReadText(text, "test.json", errors);
  ASSERT_EQ(roots.size(), 1u);
  ASSERT_TRUE(errors.empty());
  EXPECT_EQ(ProceduralMesh::CacheSize(), 0u) << "reading a template builds nothing";
  // The result counts meshes newly built, not components visited: three components give two
  // meshes, with Rock reached through its inactive parent.
  EXPECT_EQ(ProceduralMesh::Prewarm(*roots[0]), 2u) << "one drum (two objects share it) and the ball";
  EXPECT_EQ(ProceduralMesh::Prewarm(*roots[0]), 0u) << "a second prewarm finds them all built";
  // The arguments after the size are segments and seed. The file leaves segments out, and 0 must
  // find the same entry; a mismatch would add a third mesh and break the count below.
  std::shared_ptr<Mesh> island = ProceduralMesh::Shared("Cylinder", Vec3(20, 3, 16), 0, 9);
  Instantiate(*roots[0]);
  EXPECT_EQ(ProceduralMesh::CacheSize(), 2u) << "the copy built no mesh of its own";
  EXPECT_EQ(scene().FindByName("Isle")->GetComponent<MeshFilter>()->SharedMesh(), island.get());
}

}  // namespace
}  // namespace engine
