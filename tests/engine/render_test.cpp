// The renderer: mesh data and builders, blend shapes, materials, camera math (headless), and
// pixel checks of known scenes through the offscreen GL context.
//
// Sections: mesh data and builders · blend shapes · materials and renderers · cameras · images and PNG
// · pixels through the offscreen context · the window.
#include "app/window_runner.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gradient_sky_camera.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_context.h"
#include "engine/render/render_texture.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/ui_batch.h"
#include "engine/serialize/asset.h"
#include "engine/input/input.h"
#include "support/offscreen.h"
#include "support/world.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>

namespace engine {
namespace {

// ---- mesh data and builders ----------------------------------------------------------------------

// The front normal of a triangle as its winding says (counter-clockwise seen from the front).
Vec3 WindingNormal(const Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
  const auto& p = m.Vertices();
  return glm::cross(p[c] - p[a], p[b] - p[a]);
}

// Six times the signed volume: positive when a closed mesh's faces all wind outwards.
float SignedVolume6(const Mesh& m) {
  float v = 0;
  const auto& p = m.Vertices();
  std::vector<uint32_t> t = m.AllTriangles();
  for (size_t i = 0; i < t.size(); i += 3) v += glm::dot(p[t[i]], glm::cross(p[t[i + 2]], p[t[i + 1]]));
  return v;
}

struct ShapeCase {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> build;
  Vec3 size;    // expected bounds size
  bool closed;  // a solid whose volume must come out positive
  int subMeshes;
};

class MeshBuilderTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshBuilderTest, FacesWindOutwardAndNormalsAgreeWithWinding) {
  const ShapeCase& c = GetParam();
  auto m = c.build();
  ASSERT_GT(m->TriangleCount(), 0);
  EXPECT_EQ(m->SubMeshCount(), c.subMeshes);
  ASSERT_EQ(m->Normals().size(), m->Vertices().size());
  ASSERT_EQ(m->Uvs().size(), m->Vertices().size());
  for (int s = 0; s < m->SubMeshCount(); ++s) {
    const auto& t = m->Triangles(s);
    EXPECT_FALSE(t.empty()) << c.name << " sub-mesh " << s;
    for (size_t i = 0; i < t.size(); i += 3) {
      Vec3 w = WindingNormal(*m, t[i], t[i + 1], t[i + 2]);
      ASSERT_GT(glm::length(w), 0) << c.name << ": degenerate triangle " << i / 3;
      for (int k = 0; k < 3; ++k)
        ASSERT_GT(glm::dot(glm::normalize(w), m->Normals()[t[i + k]]), 0.99f)
            << c.name << ": triangle " << i / 3 << " is flat-shaded against its winding";
    }
  }
  if (c.closed) {
    EXPECT_GT(SignedVolume6(*m), 0) << c.name << " winds inwards";
  }
  Vec3 size = m->LocalBounds().Size();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], c.size[k], 1e-3f) << c.name << " axis " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshBuilderTest,
    ::testing::Values(
        ShapeCase{"Box", [] { return MeshBuilder::Box(Vec3(2, 1, 3)); }, Vec3(2, 1, 3), true, 1},
        ShapeCase{"Cylinder", [] { return MeshBuilder::Cylinder(0.5f, 2, 16); }, Vec3(1, 2, 1), true, 2},
        ShapeCase{"Plane", [] { return MeshBuilder::Plane(Vec2(4, 6), 3); }, Vec3(4, 0, 6), false, 1},
        ShapeCase{"Sphere", [] { return MeshBuilder::Sphere(1, 2); }, Vec3(2, 2, 2), true, 1},
        // By name, as files build them: the same shapes through the registry.
        ShapeCase{"NamedCylinder", [] { return MeshBuilder::Make("Cylinder", Vec3(1, 2, 1), 16); }, Vec3(1, 2, 1), true, 2},
        ShapeCase{"NamedPlane", [] { return MeshBuilder::Make("Plane", Vec3(4, 0, 6), 3); }, Vec3(4, 0, 6), false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshTest, PlaneFacesPointUp) {
  auto plane = MeshBuilder::Plane(Vec2(2), 2);
  for (const Vec3& n : plane->Normals()) EXPECT_NEAR(n.y, 1, 1e-5f);
}

// Shapes beyond the engine's own come from whoever registers them; an unknown name builds nothing
// and says which name it was.
TEST(MeshTest, RegisteredShapesBuildByNameAndAnUnknownNameIsAnError) {
  MeshBuilder::Register({"TestSlab", [](Mesh& m, Vec3 size, int segments, uint32_t seed) {
                           auto box = MeshBuilder::Box(Vec3(size.x, size.y * static_cast<float>(segments + 1), size.z + seed));
                           m.SetVertices(box->Vertices());
                           m.SetTriangles(box->Triangles());
                           m.RecalculateBounds();
                         }});
  auto slab = MeshBuilder::Make("TestSlab", Vec3(2, 1, 3), 1, 2);
  EXPECT_NEAR(slab->LocalBounds().Size().y, 2, 1e-5f) << "segments reach the builder";
  EXPECT_NEAR(slab->LocalBounds().Size().z, 5, 1e-5f) << "the seed reaches the builder";
  std::vector<std::string_view> names = MeshBuilder::Names();
  EXPECT_EQ(names.front(), "None");
  EXPECT_NE(std::find(names.begin(), names.end(), "TestSlab"), names.end());
  EXPECT_TRUE(std::is_sorted(names.begin() + 1, names.end())) << "the list does not depend on who registered first";

  LogCapture log;
  auto none = MeshBuilder::Make("NoSuchShape", Vec3(1));
  EXPECT_EQ(none->VertexCount(), 0);
  EXPECT_TRUE(log.Contains("'NoSuchShape'"));
  EXPECT_EQ(MeshBuilder::Make(MeshShape(), Vec3(1))->VertexCount(), 0) << "None builds an empty mesh";
}

TEST(MeshTest, RecalculateNormalsAveragesSharedVerticesAndKeepsSplitOnesFlat) {
  // Two triangles sharing an edge, folded 90 degrees: the shared vertices get the mean normal.
  Mesh m;
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}});
  ASSERT_TRUE(m.SetTriangles({0, 1, 2, 0, 3, 2}));
  m.RecalculateNormals();
  EXPECT_NEAR(m.Normals()[1].y, 1, 1e-5f);            // only in the floor triangle
  EXPECT_NEAR(std::abs(m.Normals()[3].x), 1, 1e-5f);  // only in the wall triangle
  EXPECT_NEAR(m.Normals()[0].y, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(std::abs(m.Normals()[0].x), std::sqrt(0.5f), 1e-5f);
}

TEST(MeshTest, BadTrianglesAndBlendShapesAreRefusedAndTheMeshKeepsItsData) {
  testing::ResetWorld();
  LogCapture log;
  Mesh m;
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
  EXPECT_FALSE(m.SetTriangles({0, 1, 3}));  // index 3 does not exist
  EXPECT_FALSE(m.SetTriangles({0, 1}));     // not whole triangles
  EXPECT_EQ(m.Triangles(0), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(m.AddBlendShape(BlendShape{"short", {Vec3(0)}, {}}), -1);
  EXPECT_EQ(m.BlendShapeCount(), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
  EXPECT_TRUE(log.Contains("out of range"));
}

// A view cone rebuilds its mesh every frame from its own scratch buffers: setting a stream from a
// buffer copies into the mesh's storage and keeps it, so a steady frame allocates nothing, while a
// moved buffer is taken as it is.
TEST(MeshTest, CopiedStreamsReuseTheMeshsStorageAndMovedOnesAreTaken) {
  testing::ResetWorld();
  LogCapture log;
  Mesh m;
  std::vector<Vec3> scratch{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  std::vector<uint32_t> tris{0, 1, 2, 1, 3, 2};
  std::vector<Vec2> uvs(4, Vec2(0.5f));
  m.SetVertices(scratch);
  m.SetTriangles(tris);
  m.SetUvs(uvs);
  const Vec3* storage = m.Vertices().data();
  const uint32_t* triStorage = m.Triangles(0).data();
  EXPECT_NE(storage, scratch.data()) << "the caller keeps its buffer";
  EXPECT_EQ(scratch.size(), 4u);
  scratch[3] = Vec3(2, 2, 0);  // the next frame: the same count, other places
  m.Clear();
  m.SetVertices(scratch);
  m.SetTriangles(tris);
  m.SetUvs(uvs);
  EXPECT_EQ(m.Vertices().data(), storage) << "cleared and set again in the same storage";
  EXPECT_EQ(m.Triangles(0).data(), triStorage);
  EXPECT_EQ(m.Vertices()[3], Vec3(2, 2, 0));
  EXPECT_EQ(m.LocalBounds().Max(), Vec3(2, 2, 0)) << "a copy updates the bounds as a move does";
  EXPECT_FALSE(m.SetTriangles(std::vector<uint32_t>{0, 1, 7})) << "a copied index list is checked too";
  EXPECT_EQ(m.TriangleCount(), 2);
  std::vector<Vec3> moved{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  const Vec3* movedData = moved.data();
  m.SetVertices(std::move(moved));
  EXPECT_EQ(m.Vertices().data(), movedData) << "a moved buffer is taken without a copy";
  EXPECT_EQ(m.TriangleCount(), 0) << "triangles past the new vertices are dropped";
  EXPECT_TRUE(m.Uvs().empty()) << "a stream of another length is dropped";
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(MeshTest, BoundsFollowVerticesAndTransforms) {
  Mesh m;
  m.SetVertices({{-1, 0, 2}, {3, 1, -2}});
  EXPECT_EQ(m.LocalBounds().Min(), Vec3(-1, 0, -2));
  EXPECT_EQ(m.LocalBounds().Max(), Vec3(3, 1, 2));
  // Rotated 90 degrees about y and moved: x and z extents swap.
  Mat4 world = glm::translate(Mat4(1), Vec3(10, 0, 0)) * glm::mat4_cast(EulerToQuat(Vec3(0, 90, 0)));
  Bounds b = m.LocalBounds().Transformed(world);
  EXPECT_NEAR(b.Size().x, 4, 1e-4f);
  EXPECT_NEAR(b.Size().z, 4, 1e-4f);
  EXPECT_NEAR(b.center.x, 10 + m.LocalBounds().center.z, 1e-4f);
}

// ---- blend shapes ---------------------------------------------------------------------------------

class RenderWorldTest : public testing::WorldTest {};

// A ramp rising to y = 1 with a blend shape that lays it flat, as the game's wave does.
std::shared_ptr<Mesh> FlatteningRamp() {
  auto m = std::make_shared<Mesh>();
  m->SetVertices({Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 1, 2), Vec3(0, 1, 2)});
  m->SetTriangles({0, 2, 1, 0, 3, 2});
  m->RecalculateNormals();
  BlendShape flatten;
  flatten.name = "Flatten";
  for (const Vec3& p : m->Vertices()) flatten.deltaPositions.push_back(Vec3(0, -p.y, 0));
  m->AddBlendShape(std::move(flatten));
  return m;
}

TEST_F(RenderWorldTest, ABlendShapeWeightMovesTheBakedMeshOnly) {
  auto wave = FlatteningRamp();
  ASSERT_EQ(wave->BlendShapeIndex("Flatten"), 0);
  auto& r = scene().CreateGameObject("Wave").AddComponent<SkinnedMeshRenderer>();
  r.SetSharedMesh(wave);
  EXPECT_EQ(r.BakeMesh(), wave.get()) << "all weights 0 draws the shared mesh itself";

  struct Case {
    float set, weight, topY;
  };
  for (Case c : {Case{50, 50, 0.5f}, Case{100, 100, 0}, Case{150, 100, 0}, Case{-20, 0, 1}, Case{25, 25, 0.75f}}) {
    r.SetBlendShapeWeight(0, c.set);
    EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(0), c.weight) << "set " << c.set;
    const Mesh* baked = r.BakeMesh();
    float top = 0;
    for (const Vec3& p : baked->Vertices()) top = std::max(top, p.y);
    EXPECT_NEAR(top, c.topY, 1e-4f) << "weight " << c.weight;
  }
  // The shared mesh is never changed by a renderer's weights.
  float sharedTop = 0;
  for (const Vec3& p : wave->Vertices()) sharedTop = std::max(sharedTop, p.y);
  EXPECT_NEAR(sharedTop, 1, 1e-4f);
}

TEST_F(RenderWorldTest, UnknownBlendShapeIsALoggedErrorAndChangesNothing) {
  LogCapture log;
  auto& r = scene().CreateGameObject("Box").AddComponent<SkinnedMeshRenderer>();
  r.SetSharedMesh(MeshBuilder::Box());
  r.SetBlendShapeWeight(0, 50);
  r.SetBlendShapeWeight(-1, 50);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_EQ(r.GetBlendShapeWeight(0), 0);
}

// ---- materials and renderers ----------------------------------------------------------------------

TEST_F(RenderWorldTest, OwnMaterialsAreCopiesAndSharedOnesStayShared) {
  auto red = Material::Make(Color(1, 0, 0));
  red->name = "Red";
  GameObject& a = scene().CreateGameObject("A");
  a.AddComponent<MeshFilter>().SetSharedMesh(MeshBuilder::Box());
  auto& ra = a.AddComponent<MeshRenderer>();
  GameObject& b = scene().CreateGameObject("B");
  auto& rb = b.AddComponent<MeshRenderer>();
  ra.SetSharedMaterials({red});
  rb.SetSharedMaterials({red});

  ra.GetMaterial()->color = Color(0, 1, 0);
  EXPECT_EQ(red->color, Color(1, 0, 0)) << "an own copy must not write through to the asset";
  EXPECT_EQ(ra.SharedMaterial()->name, "Red (Instance)");
  EXPECT_EQ(ra.GetMaterial(), ra.GetMaterial()) << "the copy is made once";
  EXPECT_EQ(rb.SharedMaterial(), red.get());
  red->color = Color(0, 0, 1);
  EXPECT_EQ(rb.SharedMaterial()->color, Color(0, 0, 1));
}

TEST_F(RenderWorldTest, WorldBoundsFollowTheTransform) {
  GameObject& g = scene().CreateGameObject("Box");
  g.AddComponent<MeshFilter>().SetSharedMesh(MeshBuilder::Box(Vec3(1, 2, 1)));
  auto& r = g.AddComponent<MeshRenderer>();
  g.transform().SetPosition(Vec3(5, 0, 0));
  g.transform().SetLocalScale(Vec3(2));
  Bounds b = r.WorldBounds();
  EXPECT_NEAR(b.center.x, 5, 1e-5f);
  EXPECT_NEAR(b.Size().y, 4, 1e-5f);
}

TEST_F(RenderWorldTest, MaterialAndMeshAssetsLoadFromContent) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("render_test_content_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "glass.json") << R"({"type": "Material", "lit": false, "color": [0.2, 0.4, 0.6, 0.5],
                                          "transparent": true, "doubleSided": true})";
  std::ofstream(dir / "drum.json") << R"({"type": "Mesh", "shape": "Cylinder", "size": [1, 0.5, 1], "segments": 6})";
  std::ofstream(dir / "tri.json") << R"({"type": "Mesh", "positions": [[0,0,0],[1,0,0],[0,1,0]], "subMeshes": [[0, 1, 5]]})";
  Application::SetContentDir(dir);
  auto glass = Assets::Load<Material>("glass.json");
  ASSERT_TRUE(glass);
  EXPECT_FALSE(glass->lit);
  EXPECT_TRUE(glass->transparent);
  EXPECT_TRUE(glass->doubleSided);
  EXPECT_FLOAT_EQ(glass->color.a, 0.5f);
  auto drum = Assets::Load<Mesh>("drum.json");
  ASSERT_TRUE(drum);
  EXPECT_EQ(drum->SubMeshCount(), 2);
  EXPECT_NEAR(drum->LocalBounds().Size().y, 0.5f, 1e-4f);
  LogCapture log;
  auto tri = Assets::Load<Mesh>("tri.json");
  ASSERT_TRUE(tri);
  EXPECT_EQ(tri->TriangleCount(), 0) << "a triangle with a missing vertex is dropped";
  EXPECT_TRUE(log.Contains("sub-mesh 0"));
  std::filesystem::remove_all(dir);
}

TEST_F(RenderWorldTest, TheDrawListCullsAndSortsWithoutGl) {
  Screen::SetResolution(540, 960);
  GameObject& eye = scene().CreateGameObject("Camera");
  eye.transform().SetPosition(Vec3(0, 0, -10));
  auto& cam = eye.AddComponent<Camera>();
  auto red = Material::Make(Color(1, 0, 0)), blue = Material::Make(Color(0, 0, 1));
  auto glass = Material::Make(Color(1, 1, 1, 0.5f), false, true);
  auto box = MeshBuilder::Box(), hull = MeshBuilder::Box(Vec3(1, 0.5f, 3));
  // A hull of three colour parts: the box's faces dealt out to three sub-meshes.
  std::vector<uint32_t> all = hull->Triangles();
  hull->SetSubMeshCount(3);
  for (int s = 0; s < 3; ++s) hull->SetTriangles(std::vector<uint32_t>(all.begin() + s * 12, all.begin() + s * 12 + 12), s);
  auto add = [&](const char* name, std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats, Vec3 at,
                 int layer = 0) -> GameObject& {
    GameObject& g = scene().CreateGameObject(name);
    g.transform().SetPosition(at);
    g.SetLayer(layer);
    g.AddComponent<MeshFilter>().SetSharedMesh(std::move(mesh));
    g.AddComponent<MeshRenderer>().SetSharedMaterials(std::move(mats));
    return g;
  };
  add("NearGlass", box, {glass}, Vec3(0, 0, 0));
  add("FarGlass", box, {glass}, Vec3(0, 0, 20));
  add("Blue", box, {blue}, Vec3(1, 0, 0));
  add("Ship", hull, {red}, Vec3(-1, 0, 0));  // three sub-meshes, one material: it serves them all
  add("Behind", box, {red}, Vec3(0, 0, -30));
  add("Hidden", box, {red}, Vec3(0, 0, 0), 9);
  add("Bare", box, {}, Vec3(0, 1, 0));
  cam.SetCullingMask(LayerMask(~(1u << 9)));

  FrameStats stats;
  const auto& items = scene().System<RenderSystem>().BuildDrawList(cam, stats);
  EXPECT_EQ(stats.sceneItems, 5);
  EXPECT_EQ(stats.culled, 2) << "one behind the camera, one on a layer the camera does not draw";
  std::vector<std::string> order;
  for (const auto& it : items) order.push_back(it.renderer->gameObject().Name() + "/" + std::to_string(it.subMesh));
  ASSERT_EQ(order.size(), 7u);
  // Opaque first, grouped by material; then the see-through ones from far to near.
  EXPECT_EQ(order[5], "FarGlass/0");
  EXPECT_EQ(order[6], "NearGlass/0");
  // Each opaque material's items come together (one state change each).
  std::vector<const Material*> runs;
  for (int i = 0; i < 5; ++i) {
    const Material* m = items[static_cast<size_t>(i)].material;
    EXPECT_FALSE(m->transparent) << order[static_cast<size_t>(i)];
    if (runs.empty() || runs.back() != m) runs.push_back(m);
  }
  EXPECT_EQ(runs.size(), 3u) << "red, blue and the default each once";
  int shipItems = 0;
  for (const auto& it : items) {
    const std::string& name = it.renderer->gameObject().Name();
    if (name == "Ship") {
      ++shipItems;
      EXPECT_EQ(it.material, red.get());
    }
    if (name == "Bare") {
      EXPECT_EQ(it.material, Material::Default().get());
    }
  }
  EXPECT_EQ(shipItems, 3);
  Screen::ResetResolution();
}

// ---- cameras --------------------------------------------------------------------------------------

class CameraMathTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Screen::SetResolution(540, 960);
    cam = &scene().CreateGameObject("Camera").AddComponent<Camera>();
    cam->transform().SetPosition(Vec3(0, 0, -10));
  }
  void TearDown() override {
    Screen::ResetResolution();
    WorldTest::TearDown();
  }
  Camera* cam = nullptr;
};

TEST_F(CameraMathTest, WorldToScreenKeepsOurAxes) {
  // x right, y up, z forward: a point right of and above the view line lands right of and above
  // the centre, at its distance along the view.
  Vec3 centre = cam->WorldToScreenPoint(Vec3(0, 0, 0));
  EXPECT_NEAR(centre.x, 270, 1e-3f);
  EXPECT_NEAR(centre.y, 480, 1e-3f);
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  Vec3 rightUp = cam->WorldToScreenPoint(Vec3(1, 1, 0));
  EXPECT_GT(rightUp.x, 270);
  EXPECT_GT(rightUp.y, 480);
  // 60 degrees vertical field of view: the top edge at distance 10 is 10 tan 30 up.
  Vec3 top = cam->WorldToScreenPoint(Vec3(0, 10 * std::tan(glm::radians(30.f)), 0));
  EXPECT_NEAR(top.y, 960, 0.05f);
  EXPECT_LT(cam->WorldToScreenPoint(Vec3(0, 0, -20)).z, 0) << "behind the camera";
}

TEST_F(CameraMathTest, ScreenAndWorldRoundTripForBothProjections) {
  cam->transform().SetEulerAngles(Vec3(30, 20, 0));
  for (CameraProjection p : {CameraProjection::Perspective, CameraProjection::Orthographic}) {
    cam->SetProjection(p);
    for (Vec3 w : {Vec3(0, 0, 0), Vec3(2, -1, 3), Vec3(-3, 2, 8)}) {
      Vec3 s = cam->WorldToScreenPoint(w);
      Vec3 back = cam->ScreenToWorldPoint(s);
      EXPECT_NEAR(glm::distance(back, w), 0, 1e-3f) << static_cast<int>(p);
      ViewRay ray = cam->ScreenPointToRay(Vec2(s));
      // The ray through a point's screen position passes through the point.
      Vec3 toPoint = w - ray.origin;
      float along = glm::dot(toPoint, ray.direction);
      EXPECT_NEAR(glm::distance(ray.GetPoint(along), w), 0, 2e-3f) << static_cast<int>(p);
    }
  }
}

TEST_F(CameraMathTest, ScreenPointsGiveRaysFromTheNearPlaneAlongTheView) {
  cam->transform().SetPosition(Vec3(0, 10, -10));
  cam->transform().SetEulerAngles(Vec3(45, 0, 0));  // looking down at the origin
  const Vec3 forward = cam->transform().Forward();
  ViewRay centre = cam->ScreenPointToRay(Vec2(270, 480));
  EXPECT_NEAR(glm::dot(centre.direction, forward), 1, 1e-5f);
  EXPECT_NEAR(glm::dot(centre.origin - cam->transform().Position(), forward), cam->NearClipPlane(), 1e-3f);
  EXPECT_NEAR(glm::distance(centre.GetPoint(glm::length(Vec3(0, 10, -10)) - cam->NearClipPlane()), Vec3(0)), 0, 1e-3f);
  // Bottom-left is the screen's origin: the left edge looks left, the bottom edge looks nearer.
  ViewRay left = cam->ScreenPointToRay(Vec2(0, 480)), bottom = cam->ScreenPointToRay(Vec2(270, 0));
  EXPECT_LT(left.direction.x, -0.1f);
  EXPECT_LT(bottom.direction.y, centre.direction.y);
  EXPECT_LT(cam->WorldToScreenPoint(Vec3(-1, 0, 0)).x, 270);

  // Orthographic: parallel rays from points spread over the near plane.
  cam->SetProjection(CameraProjection::Orthographic);
  ViewRay a = cam->ScreenPointToRay(Vec2(0, 0)), b = cam->ScreenPointToRay(Vec2(540, 960));
  EXPECT_NEAR(glm::dot(a.direction, b.direction), 1, 1e-5f);
  EXPECT_NEAR(glm::distance(a.origin, b.origin), 2 * glm::length(Vec2(5 * 540.f / 960.f, 5)), 1e-3f);

  // A viewport squeezed to nothing shows no world: no ray at all.
  cam->SetViewportRect(Rect{0, 0, 0, 1});
  EXPECT_EQ(cam->ScreenPointToRay(Vec2(0, 480)).direction, Vec3(0));
}

TEST_F(CameraMathTest, ViewportAndTargetTextureSetThePixelRect) {
  cam->SetViewportRect(Rect{0.5f, 0, 0.5f, 0.5f});
  Rect r = cam->PixelRect();
  EXPECT_FLOAT_EQ(r.x, 270);
  EXPECT_FLOAT_EQ(r.width, 270);
  EXPECT_FLOAT_EQ(r.height, 480);
  EXPECT_NEAR(cam->WorldToScreenPoint(Vec3(0)).x, 405, 1e-3f);
  cam->SetTargetTexture(std::make_shared<RenderTexture>(128, 64));
  EXPECT_FLOAT_EQ(cam->PixelRect().width, 64);
  EXPECT_FLOAT_EQ(cam->Aspect(), 2);
}

TEST_F(CameraMathTest, MainIsTheActiveCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::Main(), nullptr) << "untagged";
  GameObject& g = scene().CreateGameObject("Main");
  auto& main = g.AddComponent<Camera>();
  g.SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), &main);
  g.SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  g.SetActive(true);
  main.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(RenderWorldTest, WithoutGlRenderingIsANoOp) {
  if (Graphics::Available()) GTEST_SKIP() << "this process already has a GL context";
  GameObject& g = scene().CreateGameObject("Camera");
  auto& cam = g.AddComponent<Camera>();
  auto rt = std::make_shared<RenderTexture>(8, 8);
  cam.SetTargetTexture(rt);
  cam.Render();
  Graphics::Render(scene());
  EXPECT_EQ(Graphics::Stats().drawCalls, 0);
  EXPECT_TRUE(Graphics::ReadScreen().Empty());
  Texture t(8, 8, Color(1, 1, 1, 1));
  RenderTexture::SetActive(rt.get());
  t.ReadPixels(Rect{0, 0, 8, 8}, 0, 0);
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(t.GetPixel(3, 3), Color(0, 0, 0, 0));
  EXPECT_FALSE(t.EncodeToPNG().empty());
}

// ---- images and PNG -------------------------------------------------------------------------------

TEST(ImageTest, PngRoundTripKeepsRowsBottomFirst) {
  Image img(3, 2, Color(0, 0, 0, 1));
  img.SetPixel(0, 0, Color(1, 0, 0, 1));  // bottom-left
  img.SetPixel(2, 1, Color(0, 0, 1, 1));  // top-right
  std::vector<uint8_t> png = img.EncodePNG();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  std::string error;
  Image back = Image::Decode(png.data(), png.size(), error);
  ASSERT_EQ(back.width, 3) << error;
  EXPECT_EQ(back.rgba, img.rgba);
  EXPECT_TRUE(Image::Decode(png.data(), 10, error).Empty());
  EXPECT_FALSE(error.empty());
}

// ---- pixels through the offscreen context ---------------------------------------------------------

class RenderPixelTest : public testing::OffscreenTest {
 protected:
  RenderPixelTest() : OffscreenTest(120, 200) {}
  void SetUp() override {
    OffscreenTest::SetUp();
    RenderSettings::Reset();
  }
  Camera& MakeCamera(Vec3 pos = Vec3(0, 0, -5)) {
    GameObject& g = scene().CreateGameObject("Camera");
    g.SetTag("MainCamera");
    g.transform().SetPosition(pos);
    return g.AddComponent<Camera>();
  }
  GameObject& MakeBox(std::shared_ptr<Material> m, Vec3 pos = Vec3(0), Vec3 size = Vec3(1)) {
    GameObject& g = scene().CreateGameObject("Box");
    g.transform().SetPosition(pos);
    g.AddComponent<MeshFilter>().SetSharedMesh(MeshBuilder::Box(size));
    g.AddComponent<MeshRenderer>().SetSharedMaterials({std::move(m)});
    return g;
  }
  static void ExpectColor(const Image& img, int x, int y, Color want, float tol = 0.03f) {
    EXPECT_TRUE(testing::PixelIs(img, x, y, want, tol));
  }
};

TEST_F(RenderPixelTest, ColouredBoxBeforeAGradientSky) {
  Camera& cam = MakeCamera();
  auto& sky = cam.gameObject().AddComponent<GradientSkyCamera>();
  sky.gradient.colorKeys = {{Color(1, 0, 0), 0.f}, {Color(0, 0, 1), 1.f}};
  MakeBox(Material::Make(Color(0, 1, 0), /*lit=*/false));
  Image img = Render();
  ASSERT_EQ(img.width, 120);
  ASSERT_EQ(img.height, 200);
  ExpectColor(img, 60, 100, Color(0, 1, 0));              // the box in the middle
  ExpectColor(img, 5, 0, Color(1, 0, 0), 0.02f);          // sky bottom row: time 0
  ExpectColor(img, 5, 199, Color(0, 0, 1), 0.02f);        // sky top row: time 1
  ExpectColor(img, 5, 100, Color(0.5f, 0, 0.5f), 0.03f);  // half way up
  EXPECT_GT(Graphics::Stats().drawCalls, 1);
  EXPECT_EQ(Graphics::Stats().sceneItems, 1);

  // A new gradient shows in the next frame.
  sky.gradient.colorKeys = {{Color(1, 1, 0), 0.f}, {Color(1, 1, 0), 1.f}};
  ExpectColor(Render(), 5, 180, Color(1, 1, 0));
  // Without the sky component the camera clears to its background colour.
  sky.SetEnabled(false);
  cam.SetBackgroundColor(Color(0.2f, 0.4f, 0.6f));
  ExpectColor(Render(), 5, 180, Color(0.2f, 0.4f, 0.6f));
}

// The window-sized frame of the offscreen context, so that a present fills the window's buffer exactly.
class MultisampleReadTest : public testing::OffscreenTest {
 protected:
  MultisampleReadTest() : OffscreenTest(64, 64) {}
  void TearDown() override {
    Graphics::SetMultisample(0);
    OffscreenTest::TearDown();
  }
};

// A multisampled frame reads back as the single-sampled one does (edges aside), whether the read
// resolves into its own copy or, after a present at the picture's size, into the window's buffer; and
// a frame drawn after a read is not answered with the stale copy.
TEST_F(MultisampleReadTest, ReadsTheFinishedPictureThroughEitherResolve) {
  GameObject& g = scene().CreateGameObject("Camera");
  g.transform().SetPosition(Vec3(0, 0, -5));
  auto& cam = g.AddComponent<Camera>();
  cam.SetClearFlags(CameraClear::SolidColor);
  cam.SetBackgroundColor(Color(0, 0, 1));
  GameObject& box = scene().CreateGameObject("Box");
  box.AddComponent<MeshFilter>().SetSharedMesh(MeshBuilder::Box(Vec3(1)));
  box.AddComponent<MeshRenderer>().SetSharedMaterials({Material::Make(Color(0, 1, 0), /*lit=*/false)});

  Graphics::SetMultisample(4);
  ASSERT_GT(Graphics::Multisample(), 0) << "this driver has no multisampling";
  cam.SetBackgroundColor(Color(1, 1, 0));
  Graphics::Render(scene());
  Graphics::Present(64, 64);  // the window is the picture's size: reads resolve into its buffer
  Image shown = Graphics::ReadScreen();
  ASSERT_EQ(shown.width, 64);
  EXPECT_COLOR(shown, 32, 32, Color(0, 1, 0));
  EXPECT_COLOR(shown, 2, 2, Color(1, 1, 0));
  EXPECT_COLOR(shown, 61, 61, Color(1, 1, 0));

  Graphics::Present(32, 32);  // scaled: from now on through the single-sampled copy
  cam.SetBackgroundColor(Color(1, 0, 0));
  Image copy = Render();
  EXPECT_COLOR(copy, 32, 32, Color(0, 1, 0));
  EXPECT_COLOR(copy, 2, 2, Color(1, 0, 0)) << "the resolved copy must follow the new frame";
  cam.SetBackgroundColor(Color(0, 0, 1));
  EXPECT_COLOR(Render(), 2, 2, Color(0, 0, 1));
}

TEST_F(RenderPixelTest, LightShadesFacesAndAmbientFillsTheRest) {
  Camera& cam = MakeCamera(Vec3(0, 0, -5));
  cam.SetClearFlags(CameraClear::SolidColor);
  cam.SetBackgroundColor(Color(0, 0, 0));
  GameObject& sun = scene().CreateGameObject("Sun");
  auto& light = sun.AddComponent<Light>();
  light.color = Color(1, 1, 1);
  RenderSettings::SetAmbientLight(Color(0.2f, 0.2f, 0.2f));
  MakeBox(Material::Make(Color(1, 1, 1)));
  // Light shining straight at the face the camera sees (along +z): full light.
  sun.transform().SetRotation(LookRotation(Vec3(0, 0, 1)));
  float facing = Render().Pixel(60, 100).r;
  // Light from behind the box: the visible face gets ambient only.
  sun.transform().SetRotation(LookRotation(Vec3(0, 0, -1)));
  float away = Render().Pixel(60, 100).r;
  EXPECT_NEAR(facing, 1, 0.02f);
  EXPECT_NEAR(away, 0.2f, 0.03f);
}

// Flat meshes go to the GPU with shared corners and take their normal from the face; a mesh whose
// normals are not its faces' must keep its own, and the back of a double-sided face lights as its back.
TEST_F(RenderPixelTest, LightingFollowsTheMeshsNormalsOnEitherSideOfAFace) {
  Camera& cam = MakeCamera(Vec3(0, 0, -5));
  cam.SetClearFlags(CameraClear::SolidColor);
  cam.SetBackgroundColor(Color(0, 0, 0));
  GameObject& sun = scene().CreateGameObject("Sun");
  sun.AddComponent<Light>().color = Color(1, 1, 1);
  sun.transform().SetRotation(LookRotation(Vec3(0, 0, 1)));  // onto the face the camera sees
  RenderSettings::SetAmbientLight(Color(0.2f, 0.2f, 0.2f));
  auto box = MeshBuilder::Box(Vec3(1));
  box->SetNormals(std::vector<Vec3>(static_cast<size_t>(box->VertexCount()), Vec3(0, 0, 1)));  // all turned away
  GameObject& shape = MakeBox(Material::Make(Color(1, 1, 1)));
  shape.GetComponent<MeshFilter>()->SetSharedMesh(box);
  EXPECT_NEAR(Render().Pixel(60, 100).r, 0.2f, 0.03f) << "its own normals, not the face's";
  box->RecalculateNormals();
  EXPECT_NEAR(Render().Pixel(60, 100).r, 1.f, 0.02f) << "flat again";

  // A double-sided plane seen from below, lit from below and then from above.
  scene().DestroyImmediate(&shape);
  cam.transform().SetPosition(Vec3(0, -5, 0));
  cam.transform().SetRotation(LookRotation(Vec3(0, 1, 0), Vec3(0, 0, 1)));
  GameObject& plane = scene().CreateGameObject("Plane");
  plane.AddComponent<MeshFilter>().SetSharedMesh(MeshBuilder::Plane(Vec2(4), 3));
  auto material = Material::Make(Color(1, 1, 1));
  material->doubleSided = true;
  plane.AddComponent<MeshRenderer>().SetSharedMaterials({material});
  sun.transform().SetRotation(LookRotation(Vec3(0, 1, 0), Vec3(0, 0, 1)));
  EXPECT_NEAR(Render().Pixel(60, 100).r, 1.f, 0.02f) << "the back, lit";
  sun.transform().SetRotation(LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));
  EXPECT_NEAR(Render().Pixel(60, 100).r, 0.2f, 0.03f) << "the back, in its own shadow";
}

TEST_F(RenderPixelTest, CullingMaskTransparencyAndDrawOrder) {
  Camera& cam = MakeCamera();
  cam.SetClearFlags(CameraClear::SolidColor);
  cam.SetBackgroundColor(Color(0, 0, 1));
  GameObject& hidden = MakeBox(Material::Make(Color(1, 1, 1), false), Vec3(0, 0, 1), Vec3(3));
  hidden.SetLayer(7);
  cam.SetCullingMask(LayerMask(~(1u << 7)));
  auto glass = Material::Make(Color(1, 0, 0, 0.5f), false, /*transparent=*/true);
  MakeBox(glass, Vec3(0, 0, 0), Vec3(1));
  Image img = Render();
  ExpectColor(img, 60, 100, Color(0.5f, 0, 0.5f));  // half red over the blue background
  EXPECT_EQ(Graphics::Stats().culled, 1);
  // With layer 7 drawn, the white box shows through the glass instead.
  cam.SetCullingMask(LayerMask());
  ExpectColor(Render(), 60, 100, Color(1, 0.5f, 0.5f));
}

TEST_F(RenderPixelTest, RenderersSharingAMeshAndMaterialDrawInOneCallEachInItsOwnPlace) {
  Camera& cam = MakeCamera(Vec3(0, 0, -10));
  cam.SetClearFlags(CameraClear::SolidColor);
  cam.SetBackgroundColor(Color(0, 0, 0));
  auto box = MeshBuilder::Box(Vec3(0.6f));
  auto yellow = Material::Make(Color(1, 1, 0), false), cyan = Material::Make(Color(0, 1, 1), false);
  std::vector<Vec3> at = {Vec3(-1.5f, 2, 0), Vec3(1.5f, 0, 0), Vec3(0, -2, 0), Vec3(-1.5f, -2, 0)};
  for (size_t i = 0; i < at.size(); ++i) {
    GameObject& g = scene().CreateGameObject("Box");
    g.transform().SetPosition(at[i]);
    g.AddComponent<MeshFilter>().SetSharedMesh(box);
    g.AddComponent<MeshRenderer>().SetSharedMaterials({i == 2 ? cyan : yellow});
  }
  Image img = Render();
  EXPECT_EQ(Graphics::Stats().sceneItems, 4);
  EXPECT_EQ(Graphics::Stats().drawCalls, 2) << "three yellow boxes in one call, the cyan one in another";
  for (size_t i = 0; i < at.size(); ++i) {
    Vec3 s = cam.WorldToScreenPoint(at[i]);
    ExpectColor(img, static_cast<int>(s.x), static_cast<int>(s.y), i == 2 ? Color(0, 1, 1) : Color(1, 1, 0));
  }
  Vec3 empty = cam.WorldToScreenPoint(Vec3(0, 0, 0));
  ExpectColor(img, static_cast<int>(empty.x), static_cast<int>(empty.y), Color(0, 0, 0));
}

TEST_F(RenderPixelTest, ViewportAndRenderingResolution) {
  Camera& cam = MakeCamera();
  cam.SetClearFlags(CameraClear::SolidColor);
  cam.SetBackgroundColor(Color(1, 1, 1));
  cam.SetViewportRect(Rect{0, 0, 0.5f, 1});
  Image img = Render();
  ExpectColor(img, 10, 100, Color(1, 1, 1));
  ExpectColor(img, 110, 100, Color(0, 0, 0));  // outside the viewport: the frame's black
  Screen::SetResolution(60, 100);
  img = Render();
  EXPECT_EQ(img.width, 60);
  EXPECT_EQ(img.height, 100);
  ExpectColor(img, 10, 50, Color(1, 1, 1));
}

TEST_F(RenderPixelTest, RenderTextureReadBackIntoATextureAndPng) {
  auto target = RenderTexture::GetTemporary(32, 16, 24);
  Camera& studio = MakeCamera(Vec3(100, 0, -5));
  studio.SetTargetTexture(target);
  studio.SetClearFlags(CameraClear::SolidColor);
  studio.SetBackgroundColor(Color(0, 1, 1, 1));
  MakeBox(Material::Make(Color(1, 0, 1), false), Vec3(100, 0, 0), Vec3(0.5f));
  studio.Render();
  EXPECT_TRUE(target->Drawn());

  RenderTexture* previous = RenderTexture::Active();
  RenderTexture::SetActive(target.get());
  Texture copy(target->Width(), target->Height());
  copy.ReadPixels(Rect{0, 0, 32, 16}, 0, 0);
  RenderTexture::SetActive(previous);
  ExpectColor(copy.GetImage(), 16, 8, Color(1, 0, 1));
  ExpectColor(copy.GetImage(), 1, 1, Color(0, 1, 1));

  std::filesystem::path file = std::filesystem::temp_directory_path() / ("render_test_capture_" + std::to_string(getpid())) /
                               "Boat.png";
  std::filesystem::remove_all(file.parent_path());
  ASSERT_TRUE(copy.GetImage().WritePNG(file)) << "the folder is created when missing";
  std::string error;
  Image back = Image::Load(file, error);
  ASSERT_FALSE(back.Empty()) << error;
  EXPECT_EQ(back.rgba, copy.GetImage().rgba);
  std::filesystem::remove_all(file.parent_path());
  RenderTexture::ReleaseTemporary(target);
  EXPECT_EQ(RenderTexture::GetTemporary(32, 16, 24), target) << "released textures are reused";
}

TEST_F(RenderPixelTest, OverlaysDrawOnTopInOrderWithClipping) {
  Camera& cam = MakeCamera();
  cam.SetClearFlags(CameraClear::SolidColor);
  cam.SetBackgroundColor(Color(0, 0, 0));
  auto tex = Texture::Create(2, 1);
  tex->SetPixel(0, 0, Color(1, 0, 0, 1));
  tex->SetPixel(1, 0, Color(0, 1, 0, 1));
  tex->SetFilter(TextureFilter::Nearest);
  int a = Graphics::AddOverlay(10, [&](UiBatch& b) { b.AddQuad(Rect{0, 0, 60, 40}, Color(1, 1, 1, 0.5f)); });
  int c = Graphics::AddOverlay(5, [&](UiBatch& b) {
    b.AddQuad(Rect{0, 0, 120, 40}, Color(1, 1, 1), tex.get());  // left half red, right half green
    b.PushClipRect(Rect{0, 100, 30, 100});
    b.AddQuad(Rect{0, 100, 120, 100}, Color(0, 0, 1));
    b.PopClipRect();
  });
  Image img = Render();
  Graphics::RemoveOverlay(a);
  Graphics::RemoveOverlay(c);
  ExpectColor(img, 90, 20, Color(0, 1, 0));        // textured, right half
  ExpectColor(img, 30, 20, Color(1, 0.5f, 0.5f));  // the later overlay's half-white on red
  ExpectColor(img, 10, 150, Color(0, 0, 1));       // inside the clip
  ExpectColor(img, 60, 150, Color(0, 0, 0));       // clipped away
  EXPECT_EQ(Render().Pixel(10, 150), Color(0, 0, 0, 1)) << "removed overlays draw no more";
}

TEST_F(RenderPixelTest, MeshRebuiltEveryFrameShowsItsLatestShape) {
  Camera& cam = MakeCamera();
  cam.SetClearFlags(CameraClear::SolidColor);
  cam.SetBackgroundColor(Color(0, 0, 0));
  GameObject& g = scene().CreateGameObject("Cone");
  auto& filter = g.AddComponent<MeshFilter>();
  auto mesh = std::make_shared<Mesh>();
  mesh->MarkDynamic();
  filter.SetSharedMesh(mesh);
  auto mat = Material::Make(Color(1, 1, 0), false);
  mat->doubleSided = true;
  g.AddComponent<MeshRenderer>().SetSharedMaterials({mat});
  for (float x : {-1.5f, 1.0f}) {
    mesh->SetVertices({{x, -0.5f, 0}, {x + 0.5f, -0.5f, 0}, {x + 0.5f, 0.5f, 0}, {x, 0.5f, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    Image img = Render();
    Vec3 s = cam.WorldToScreenPoint(Vec3(x + 0.25f, 0, 0));
    ExpectColor(img, static_cast<int>(s.x), static_cast<int>(s.y), Color(1, 1, 0));
    Vec3 other = cam.WorldToScreenPoint(Vec3(x < 0 ? 1.25f : -1.25f, 0, 0));
    ExpectColor(img, static_cast<int>(other.x), static_cast<int>(other.y), Color(0, 0, 0));
  }
}

// ---- the window ----------------------------------------------------------------------------------

// Runs harbor-run for one second of the sandbox with a screenshot, through `prefix` (xvfb-run, or an
// environment without a display), and checks that a picture of the game's size came out.
void RunWindowAndCheckScreenshot(const std::string& prefix, const std::string& name, const std::string& driver) {
  namespace fs = std::filesystem;
  fs::path exe = fs::path(HARBOR_BINARY_DIR) / "harbor-run";
  ASSERT_TRUE(fs::exists(exe)) << exe << " is not built";
  // The pid keeps runs of other build trees on this machine out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("render_test_window_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path shot = dir / "out.png", log = dir / "log.txt";
  std::string cmd = prefix + " '" + exe.string() + "' --scene Sandbox --seconds 1 --screenshot '" + shot.string() +
                    "' --data-dir '" + (dir / "data").string() + "' > '" + log.string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream logFile(log);
  std::string output((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd << "\n" << output;
  // Mesa's notice about the GL thread the game asks for is silenced.
  EXPECT_EQ(output.find("ATTENTION"), std::string::npos) << output;
  // The summary gives the rate the frames really came at, and no display paces frames past the cap.
  const size_t at = output.rfind(" of game time at ");
  ASSERT_NE(at, std::string::npos) << output;
  const double fps = std::atof(output.c_str() + at + std::strlen(" of game time at "));
  EXPECT_GT(fps, 0) << output;
  EXPECT_LT(fps, 75) << output;
  // The runner names the video driver it opened the window with: a real X window under xvfb, SDL's
  // offscreen one without a display.
  EXPECT_NE(output.find("(" + driver + ")"), std::string::npos) << "not the " << driver << " driver\n" << output;
  std::string error;
  Image img = Image::Load(shot, error);
  ASSERT_FALSE(img.Empty()) << error << "\n" << output;
  // The phone's shape: 540 x 960 offscreen, fitted to the display's height under a display server.
  if (driver == "offscreen") {
    EXPECT_EQ(img.width, 540);
    EXPECT_EQ(img.height, 960);
  } else {
    EXPECT_LE(std::abs(img.width * 16 - img.height * 9), 16) << img.width << "x" << img.height;
    EXPECT_GT(img.height, 0);
  }
  // The sandbox's camera clears to its background: a frame that is black all over drew nothing.
  bool drawn = false;
  for (size_t i = 0; i < img.rgba.size() && !drawn; i += 4) drawn = img.rgba[i] | img.rgba[i + 1] | img.rgba[i + 2];
  EXPECT_TRUE(drawn) << "the screenshot is black\n" << output;
  fs::remove_all(dir);
}

TEST(WindowRunTest, WindowUnderXvfbWritesAScreenshot) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  RunWindowAndCheckScreenshot("xvfb-run -a env -u SDL_VIDEODRIVER", "xvfb", "x11");
}

TEST(WindowRunTest, WithoutADisplayTheOffscreenDriverStillGivesAScreenshot) {
  RunWindowAndCheckScreenshot("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "offscreen", "offscreen");
}

// The window runner's event pump, in a process of its own (a death test: SDL and GL start fresh):
// SDL events pushed into its queue come out as the engine's input, the mouse as finger 0 in
// rendering pixels from the bottom-left, a touch as finger 1, keys by their names.
int ProbeWindowInput() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string problems;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) problems += what + "\n";
  };
  int frame = 0;
  WindowOptions options;
  options.hidden = true;
  options.vsync = false;
  options.fixedDeltaTime = 1.f / 60;
  options.seconds = 2;  // a safety net: the probe quits long before
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  int status = RunWindowed(options, [&] {
    // The hook runs after the frame's events were pumped and before they turn into this frame's
    // input state; what it pushes is pumped at the next frame.
    ++frame;
    SDL_Event e{};
    if (frame == 1) {
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = 100;
      e.button.y = 160;  // window points from the top-left
      push(e);
      e = SDL_Event{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_g;
      push(e);
      e.key.keysym.sym = SDLK_BACKQUOTE;
      push(e);
    } else if (frame == 3) {
      check(Input::PointerHeld(), "the mouse press is no pointer press");
      check(glm::distance(Input::PointerPosition(), Vec2(100, 960 - 160)) < 0.5f,
            fmt::format("the mouse is at ({}, {})", Input::PointerPosition().x, Input::PointerPosition().y));
      check(Input::TouchCount() == 1 && Input::GetTouch(0).fingerId == 0, "the mouse is not touch 0");
      check(Input::KeyHeld("G") && Input::KeyHeld("`"), "keys G and ` are not held");
      e.type = SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = 100;
      e.button.y = 160;
      push(e);
      e = SDL_Event{};
      e.type = SDL_FINGERDOWN;
      e.tfinger.fingerId = 77;
      e.tfinger.x = 0.25f;  // fractions of the window
      e.tfinger.y = 0.25f;
      push(e);
      e = SDL_Event{};
      e.type = SDL_KEYUP;
      e.key.keysym.sym = SDLK_g;
      push(e);
    } else if (frame == 5) {
      check(!Input::PointerHeld(), "the mouse release did not end the press");
      const Touch* finger = nullptr;
      for (const Touch& t : Input::Touches())
        if (t.fingerId != 0) finger = &t;
      check(finger && finger->fingerId == 1, "the touch is not finger 1");
      if (finger)
        check(glm::distance(finger->position, Vec2(135, 720)) < 0.5f,
              fmt::format("the touch is at ({}, {})", finger->position.x, finger->position.y));
      check(!Input::KeyHeld("G") && Input::KeyHeld("`"), "the release of G did not arrive alone");
      Application::Quit(0);
    }
  });
  if (frame < 5) problems += fmt::format("the run ended after {} frames (status {})\n", frame, status);
  if (!problems.empty()) std::fprintf(stderr, "%s", problems.c_str());
  return problems.empty() && status == 0 ? 0 : 1;
}

// A frame cap holds a real-time run to that rate: half a second at 20 frames per second is about
// ten frames, where the offscreen driver would otherwise run hundreds. (A loaded machine gives
// fewer frames, never more, so the bound cannot flake.)
int ProbeFrameCap() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowOptions options;
  options.hidden = true;
  options.vsync = false;
  options.fps = 20;
  options.seconds = 0.5f;
  int frames = 0;
  int status = RunWindowed(options, [&] { ++frames; });
  std::fprintf(stderr, "%d frames\n", frames);
  return status == 0 && frames >= 3 && frames <= 12 ? 0 : 1;
}

// Without vsync and without --fps the window still paces itself at 60 fps, and says how fast it ran.
// An empty frame takes well under a millisecond, so an uncapped loop would run hundreds of frames in
// half a second; the bound allows slack and cannot flake upward.
int ProbeDefaultCap() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowOptions options;
  options.hidden = true;
  options.vsync = false;
  options.seconds = 0.5f;
  int frames = 0;
  WindowStats stats;
  int status = RunWindowed(
      options, [&] { ++frames; }, &stats);
  std::fprintf(stderr, "%d frames, %.1f fps measured\n", frames, stats.Fps());
  return status == 0 && frames >= 5 && frames <= 40 && stats.frames == frames && stats.Fps() > 0 && stats.Fps() < 70 ? 0 : 1;
}

// Escape and the window's close button end the run at once, cleanly (status 0), long before its
// seconds are up.
int ProbeQuitEvent(int which) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowOptions options;
  options.hidden = true;
  options.vsync = false;
  options.fixedDeltaTime = 1.f / 60;
  options.seconds = 30;
  int frames = 0;
  int status = RunWindowed(options, [&] {
    if (++frames != 2) return;
    SDL_Event e{};
    if (which == 0) {
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_ESCAPE;
    } else if (which == 1) {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
    } else {
      e.type = SDL_QUIT;
    }
    SDL_PushEvent(&e);
  });
  std::fprintf(stderr, "quit event %d: status %d after %d frames\n", which, status, frames);
  return status == 0 && frames <= 4 ? 0 : 1;
}

TEST(WindowRunTest, WithoutVsyncTheWindowCapsAt60AndMeasuresItsRate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(ProbeDefaultCap()), ::testing::ExitedWithCode(0), "");
}

TEST(WindowRunTest, EscapeTheCloseButtonAndQuitEndTheRunCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int which : {0, 1, 2})
    EXPECT_EXIT(std::_Exit(ProbeQuitEvent(which)), ::testing::ExitedWithCode(0), "") << "event " << which;
}

TEST(WindowRunTest, TheFpsOptionCapsTheFrameRate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(ProbeFrameCap()), ::testing::ExitedWithCode(0), "");
}

TEST(WindowRunTest, MouseTouchesAndKeysReachTheEngineInput) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(ProbeWindowInput()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine
