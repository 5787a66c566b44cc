// A vision cone as the sea sees it: the fan it draws (free rays, edges around obstacles, the mesh and
// its texture coordinates), the sight check that is twice as wide as the drawing, and the two
// authoring mistakes it survives (no rays across the cone; nothing drawn, one warning).
//
// Sections: directions · the drawn fan, its texture coordinates, mesh and edge band · the sight check
// and its rate · authoring mistakes.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/cargo/cargo_container.h"
#include "game/hazards/field_of_view.h"
#include "game/hazards/fov_controller.h"
#include "game/hazards/shark.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace engine;
using engine::testing::RunFrames;

constexpr int kShipLayer = 8, kObstacleLayer = 9;

class FieldOfViewTest : public engine::testing::WorldTest {
 public:
  // A shark at the origin looking along +z with one cone: radius 10, 60° drawn, a ray per degree.
  // Drawn every frame as in a window (the tests have no GL device), unless a test says otherwise.
  void SetUp() override {
    WorldTest::SetUp();
    FieldOfView::drawWithoutGraphics = true;
    sharkObject = &scene().CreateGameObject("Shark");
    shark = &sharkObject->AddComponent<Shark>();
    found = 0;
    GameObject& coneObject = scene().CreateGameObject("Cone", &sharkObject->transform());
    coneObject.SetActive(false);  // woken below with its fields set, as a loaded cone is
    filter = &coneObject.AddComponent<MeshFilter>();
    cone = &coneObject.AddComponent<FieldOfView>();
    cone->viewRadius = 10;
    cone->viewAngle = 60;
    cone->meshResolution = 1;
    cone->edgeResolveIterations = 4;
    cone->edgeDstThreshold = 0.5f;
    cone->targetMask = LayerMask::Of({kShipLayer});
    cone->obstacleMask = LayerMask::Of({kObstacleLayer});
    cone->shark = shark;
    cone->viewMeshFilter = filter;
    cone->OnCargoFind.Add([this] { ++found; });
    coneObject.SetActive(true);
  }
  void TearDown() override {
    FieldOfView::drawWithoutGraphics = false;
    WorldTest::TearDown();
  }
  GameObject& Obstacle(Vec3 at, Vec3 size) {
    GameObject& g = scene().CreateGameObject("Rock");
    g.SetLayer(kObstacleLayer);
    g.transform().SetPosition(at);
    g.AddComponent<BoxCollider>().SetSize(size);
    return g;
  }
  GameObject& Target(const std::string& name, float yaw, float distance, bool ship) {
    GameObject& g = scene().CreateGameObject(name);
    g.SetLayer(kShipLayer);
    g.transform().SetPosition(FanQuery::Direction(yaw) * distance);
    g.AddComponent<SphereCollider>().SetRadius(0.5f);
    if (ship) g.AddComponent<CargoContainer>();
    return g;
  }
  Mesh& Drawn() {
    cone->DrawFieldOfView();
    return *cone->viewMesh;
  }
  GameObject* sharkObject = nullptr;
  Shark* shark = nullptr;
  FieldOfView* cone = nullptr;
  MeshFilter* filter = nullptr;
  int found = 0;
};

TEST_F(FieldOfViewTest, DirectionsFollowTheYawClockwiseFromZ) {
  sharkObject->transform().SetEulerAngles(Vec3(0, 90, 0));
  Vec3 global = cone->DirFromAngle(90, true), local = cone->DirFromAngle(0, false);
  EXPECT_NEAR(global.x, 1, 1e-6f);
  EXPECT_NEAR(global.z, 0, 1e-6f);
  EXPECT_NEAR(local.x, 1, 1e-6f);
  EXPECT_NEAR(cone->DirFromAngle(-90, true).x, -1, 1e-6f);
}

// What the fan draws, by obstacle layout: the number of outline points (61 rays, plus what each
// edge search adds) and what the outline must look like.
TEST_F(FieldOfViewTest, DrawnFanCases) {
  struct Case {
    const char* name;
    std::function<void(FieldOfViewTest&)> setUp;
    std::function<void(const std::vector<Vec3>& outer, FieldOfViewTest&)> check;
  };
  auto radii = [](const std::vector<Vec3>& outer) {
    std::vector<float> r;
    for (const Vec3& v : outer) r.push_back(glm::length(Vec2(v.x, v.z - 0.1f)));
    return r;
  };
  std::vector<Case> cases = {
      {"no obstacle: a regular fan of 60 triangles with its arc at the radius", [](FieldOfViewTest&) {},
       [&](const std::vector<Vec3>& outer, FieldOfViewTest& t) {
         ASSERT_EQ(outer.size(), 61u);
         EXPECT_EQ(t.cone->viewMesh->TriangleCount(), 60);
         for (float r : radii(outer)) EXPECT_NEAR(r, 10, 1e-4f);
         // From -30° to +30°, a degree apart.
         EXPECT_NEAR(std::atan2(outer.front().x, outer.front().z - 0.1f) * 57.29578f, -30, 1e-3f);
         EXPECT_NEAR(std::atan2(outer.back().x, outer.back().z - 0.1f) * 57.29578f, 30, 1e-3f);
       }},
      {"two neighbouring misses never search, even with a threshold below zero",
       [](FieldOfViewTest& t) { t.cone->edgeDstThreshold = -1; },
       [](const std::vector<Vec3>& outer, FieldOfViewTest&) { EXPECT_EQ(outer.size(), 61u); }},
      {"a hit beside a miss always searches, whatever the threshold",
       [](FieldOfViewTest& t) {
         t.cone->edgeDstThreshold = 1000;
         t.Obstacle(Vec3(1.5f, 0, 6), Vec3(2, 2, 2));  // right of the middle, both edges inside the fan
       },
       [&](const std::vector<Vec3>& outer, FieldOfViewTest&) {
         // Two hit/miss pairs: each search adds a near and a far point (one of them may stay unfound).
         EXPECT_GE(outer.size(), 61u + 2u);
         EXPECT_LE(outer.size(), 61u + 4u);
         std::vector<float> r = radii(outer);
         int clipped = static_cast<int>(std::count_if(r.begin(), r.end(), [](float x) { return x < 9.9f; }));
         EXPECT_GT(clipped, 4);
       }},
      {"both hitting at distances further apart than the threshold searches",
       [](FieldOfViewTest& t) {
         t.Obstacle(Vec3(0, 0, 7.5f), Vec3(40, 2, 1));  // a far wall across the whole fan
         t.Obstacle(Vec3(0.5f, 0, 4), Vec3(1, 2, 1));   // a near post in front of it
       },
       [&](const std::vector<Vec3>& outer, FieldOfViewTest&) {
         EXPECT_GE(outer.size(), 61u + 2u);
         EXPECT_LE(outer.size(), 61u + 4u);
         for (float r : radii(outer)) EXPECT_LT(r, 8.2f);  // the wall clips every ray
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.setUp(*this);
    RunFrames(1);  // activates the cone: a fresh mesh
    Mesh& mesh = Drawn();
    std::vector<Vec3> outer(mesh.Vertices().begin() + 1, mesh.Vertices().end());
    EXPECT_EQ(mesh.Vertices().front(), Vec3(0));
    c.check(outer, *this);
    EXPECT_EQ(mesh.TriangleCount(), static_cast<int>(outer.size()) - 1);
  }
}

TEST_F(FieldOfViewTest, TextureCoordinatesSpanTheUnitSquareOriginIncluded) {
  Obstacle(Vec3(3, 0, 6), Vec3(2, 2, 2));
  sharkObject->transform().SetPositionAndRotation(Vec3(5, 0, -3), EulerToQuat(Vec3(0, 37, 0)));
  RunFrames(1);
  Mesh& mesh = Drawn();
  const auto& v = mesh.Vertices();
  const auto& uv = mesh.Uvs();
  ASSERT_EQ(uv.size(), v.size());
  size_t minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_GE(uv[i].x, 0);
    EXPECT_LE(uv[i].x, 1);
    EXPECT_GE(uv[i].y, 0);
    EXPECT_LE(uv[i].y, 1);
    if (v[i].x < v[minX].x) minX = i;
    if (v[i].x > v[maxX].x) maxX = i;
    if (v[i].z < v[minZ].z) minZ = i;
    if (v[i].z > v[maxZ].z) maxZ = i;
  }
  EXPECT_EQ(uv[minX].x, 0);
  EXPECT_EQ(uv[maxX].x, 1);
  EXPECT_EQ(uv[maxZ].y, 1);
  EXPECT_EQ(minZ, 0u) << "the origin is the nearest vertex along z and must get v = 0";
  EXPECT_EQ(uv[0].y, 0);
  // The fan faces the sky.
  for (const Vec3& n : mesh.Normals()) EXPECT_GT(n.y, 0.99f);
}

TEST_F(FieldOfViewTest, TheMeshIsRebuiltEveryFrameAndEachActivationMakesANewOne) {
  RunFrames(1);
  std::shared_ptr<Mesh> first = cone->viewMesh;
  ASSERT_TRUE(first);
  EXPECT_EQ(filter->SharedMesh(), first.get());
  uint64_t v0 = first->Version();
  RunFrames(1);
  uint64_t v1 = first->Version();
  RunFrames(1);
  EXPECT_GT(v1, v0);
  EXPECT_GT(first->Version(), v1);
  cone->gameObject().SetActive(false);
  cone->gameObject().SetActive(true);
  EXPECT_NE(cone->viewMesh.get(), first.get());
  EXPECT_EQ(filter->SharedMesh(), cone->viewMesh.get());
}

// With nothing to draw it (headless) the frames leave the fan alone; a redraw asked for still comes.
TEST_F(FieldOfViewTest, HeadlessFramesDoNotRebuildTheMesh) {
  RunFrames(1);
  FieldOfView::drawWithoutGraphics = false;
  uint64_t before = cone->viewMesh->Version();
  RunFrames(3);
  EXPECT_EQ(cone->viewMesh->Version(), before);
  EXPECT_EQ(Drawn().TriangleCount(), 60);
  EXPECT_GT(cone->viewMesh->Version(), before);
}

TEST_F(FieldOfViewTest, TheEdgeBandFollowsTheOutlineJustInsideIt) {
  GameObject& edgeObject = scene().CreateGameObject("Edge", &cone->transform());
  cone->edgeMeshFilter = &edgeObject.AddComponent<MeshFilter>();
  cone->edgeWidth = 0.25f;
  Obstacle(Vec3(1.5f, 0, 6), Vec3(2, 2, 2));
  cone->gameObject().SetActive(false);
  cone->gameObject().SetActive(true);
  Mesh& fan = Drawn();
  ASSERT_TRUE(cone->edgeMesh);
  EXPECT_EQ(cone->edgeMeshFilter->SharedMesh(), cone->edgeMesh.get());
  const auto& band = cone->edgeMesh->Vertices();
  size_t outer = fan.Vertices().size() - 1;
  ASSERT_EQ(band.size(), 2 * outer);
  for (size_t i = 0; i < outer; ++i) {
    EXPECT_EQ(band[2 * i], fan.Vertices()[i + 1]);
    float r = glm::length(Vec2(band[2 * i].x, band[2 * i].z)), ri = glm::length(Vec2(band[2 * i + 1].x, band[2 * i + 1].z));
    EXPECT_NEAR(r - ri, 0.25f, 1e-4f);
  }
  EXPECT_EQ(cone->edgeMesh->TriangleCount(), static_cast<int>(2 * (outer - 1)));
  // Every triangle faces the sky, as the fan does.
  const auto& t = cone->edgeMesh->Triangles();
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    Vec3 n = glm::cross(band[t[i + 2]] - band[t[i]], band[t[i + 1]] - band[t[i]]);
    EXPECT_GT(n.y, 0) << i;
  }
}

// Who the sight check sees, by where the ship and others are (viewAngle 60: drawn ±30°, seen ±60°).
TEST_F(FieldOfViewTest, SightCases) {
  struct Case {
    const char* name;
    float yaw, distance;
    bool wall;       // a rock between the cone and the ship
    bool buoyFirst;  // a non-ship target on the target layer, made before the ship
    bool seen, attacked;
  };
  const Case cases[] = {
      {"straight ahead", 0, 6, false, false, true, true},
      {"at 50°: outside the drawing, inside the check", 50, 6, false, false, true, true},
      {"at 61°: outside both", 61, 6, false, false, false, false},
      {"behind a rock, inside the cone", 0, 8, true, false, false, false},
      {"beyond the radius", 0, 10.6f, false, false, false, false},
      {"a buoy is listed without an attack; the ship after it is still found", 10, 6, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.wall) Obstacle(Vec3(0, 0, 4), Vec3(3, 2, 1));
    GameObject* buoy = c.buoyFirst ? &Target("Buoy", -20, 5, false) : nullptr;
    GameObject& ship = Target("Ship", c.yaw, c.distance, true);
    cone->FindVisibleTargets();
    bool listed = std::any_of(cone->visibleTargets.begin(), cone->visibleTargets.end(),
                              [&](const Ref<Transform>& t) { return t.Get() == &ship.transform(); });
    EXPECT_EQ(listed, c.seen);
    EXPECT_EQ(found, c.attacked ? 1 : 0);
    EXPECT_EQ(shark->Attacking(), c.attacked);
    if (buoy) {
      ASSERT_GE(cone->visibleTargets.size(), 1u);
      EXPECT_EQ(cone->visibleTargets.front().Get(), &buoy->transform());
    }
  }
}

TEST_F(FieldOfViewTest, ThePeriodicCheckRunsWhileTheConeIsOnAndStopsWhenItIsOff) {
  GameObject& ship = Target("Ship", 0, 6, false);  // listed, never attacked: the check keeps running
  RunFrames(2, 0.011f);
  cone->visibleTargets.clear();
  RunFrames(2, 0.011f);
  ASSERT_EQ(cone->visibleTargets.size(), 1u);
  EXPECT_EQ(cone->visibleTargets[0].Get(), &ship.transform());
  cone->gameObject().SetActive(false);
  cone->visibleTargets.clear();
  RunFrames(5, 0.02f);
  EXPECT_TRUE(cone->visibleTargets.empty()) << "an inactive cone checks nothing";
}

TEST_F(FieldOfViewTest, FewerThanOneStepAcrossDrawsNothingAndWarnsOnce) {
  struct Case {
    float angle, resolution;
  };
  for (const Case& c : {Case{0.4f, 1}, Case{60, 0.008f}, Case{0, 1}, Case{NAN, 1}}) {
    TearDown();
    SetUp();
    cone->viewAngle = c.angle;
    cone->meshResolution = c.resolution;
    Log::ClearCaptured();
    RunFrames(5);
    ASSERT_TRUE(cone->viewMesh);
    EXPECT_EQ(cone->viewMesh->VertexCount(), 0) << c.angle << " x " << c.resolution;
    int warnings = static_cast<int>(std::count_if(Log::Captured().begin(), Log::Captured().end(), [](const LogEntry& e) {
      return e.text.find("below half a ray") != std::string::npos && e.text.find("Shark/Cone") != std::string::npos;
    }));
    EXPECT_EQ(warnings, 1);
  }
  // Half a ray rounds to the even neighbour, 0; one and a half rounds to 2.
  EXPECT_EQ(ViewCone::StepCount(0.5f, 1), 0);
  EXPECT_EQ(ViewCone::StepCount(1.5f, 1), 2);
  EXPECT_EQ(ViewCone::StepCount(2.5f, 1), 2);
  EXPECT_EQ(ViewCone::StepCount(90, 0.7f), 63);
}

}  // namespace
