// What the sea's hazards cost a frame.
//   - One vision cone's frame (radius 15, 90°, 0.7 rays per degree: 64 rays plus 4 per edge found),
//     moving along a loop among 40 box and cylinder obstacles spread over 200 x 200: the fan, its edge
//     bisections and the mesh rebuilt, as a cone redraws itself in play. Once with the fan query (one broadphase query,
//     then each ray tests only the shapes it can reach), once with one plain Bullet rayTest per ray,
//     in the same run; the mesh work is the same in both.
//   - A whole frame of the player loop with N/2 sharks of two such cones each patrolling that sea:
//     their patrol steps, every cone's fan and mesh, the physics step, and their sight checks at
//     100 Hz (the loop's own check ticks once in a 60 Hz frame; two frames in three add one more,
//     so a second holds 100), among 20 buoys on the loop that the checks find and let pass.
#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/cylinder_collider.h"
#include "engine/physics/fan_query.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/serialize/scene_file.h"
#include "game/hazards/field_of_view.h"
#include "game/hazards/fov_controller.h"
#include "game/hazards/shark.h"
#include "game/hazards/shark_spawner.h"
#include "game/hazards/view_cone.h"

#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace engine;

constexpr int kObstacleLayer = 9;
constexpr int kLoopPoints = 720;

ViewConeSettings ConeOfTheIssue() {
  ViewConeSettings s;
  s.viewRadius = 15;
  s.viewAngle = 90;
  s.meshResolution = 0.7f;
  s.edgeResolveIterations = 4;
  s.edgeDstThreshold = 0.5f;
  s.maskCutawayDst = 0.1f;
  return s;
}

// 40 obstacles, boxes and upright cylinders by turns, over [-100, 100] x [-100, 100]; the cone's loop
// is a circle of radius 60 round the middle, the cone looking along it.
struct Sea {
  Scene scene;
  Scene* before = nullptr;
  std::vector<Vec3> origins;
  std::vector<float> yaws;

  Sea() {
    before = &Scene::Active();
    Scene::SetActive(&scene);
    Random::Seed(2024);
    for (int i = 0; i < 40; ++i) {
      GameObject& g = scene.CreateGameObject(i % 2 ? "Post" : "Rock");
      g.SetLayer(kObstacleLayer);
      g.transform().SetPosition(Vec3(Random::Range(-100.f, 100.f), 0, Random::Range(-100.f, 100.f)));
      g.transform().SetEulerAngles(Vec3(0, Random::Range(0.f, 360.f), 0));
      if (i % 2 == 0) {
        g.AddComponent<BoxCollider>().SetSize(Vec3(Random::Range(3.f, 12.f), 4, Random::Range(3.f, 12.f)));
      } else {
        auto& c = g.AddComponent<CylinderCollider>();
        c.SetRadius(Random::Range(1.f, 5.f));
        c.SetHeight(4);
      }
    }
    for (int i = 0; i < kLoopPoints; ++i) {
      float a = 6.2831853f * static_cast<float>(i) / kLoopPoints;
      origins.push_back(Vec3(std::sin(a) * 60, 0.5f, std::cos(a) * 60));
      yaws.push_back(glm::degrees(a) + 90);
    }
    scene.System<PhysicsWorld>().Step(Time::FixedDeltaTime());  // everything in Bullet before timing
  }
  ~Sea() { Scene::SetActive(before); }
};

Mat4 WorldToLocal(const Vec3& origin, float yaw) {
  Mat4 m = glm::translate(Mat4(1), origin) * glm::mat4_cast(EulerToQuat(Vec3(0, yaw, 0)));
  return glm::inverse(m);
}

void BM_ConeFrameFanQuery(benchmark::State& state) {
  Sea sea;
  ViewConeSettings s = ConeOfTheIssue();
  const LayerMask mask = LayerMask::Of({kObstacleLayer});
  FanQuery fan;
  std::vector<Vec3> outline;
  ViewConeMesh out;
  Mesh mesh;
  mesh.MarkDynamic();
  size_t i = 0, rays = 0, candidates = 0;
  for (auto _ : state) {
    i = (i + 1) % kLoopPoints;
    fan.Begin(sea.origins[i], s.viewRadius, mask, sea.yaws[i], s.viewAngle * 0.5f);
    candidates += fan.CandidateCount();
    rays += static_cast<size_t>(ViewCone::Outline(
        s, sea.yaws[i],
        [&](const Vec3& dir) {
          FanHit h = fan.CastPoint(dir);
          return ViewCastInfo{h.hit, h.point, h.distance, dir};
        },
        outline));
    ViewCone::Mesh(s, WorldToLocal(sea.origins[i], sea.yaws[i]), outline, out);
    ViewCone::Upload(out, mesh);
    benchmark::DoNotOptimize(mesh.Version());
  }
  state.counters["rays"] = static_cast<double>(rays) / static_cast<double>(state.iterations());
  state.counters["shapes"] = static_cast<double>(candidates) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ConeFrameFanQuery)->Unit(benchmark::kMicrosecond);

void BM_ConeFrameBulletRayTest(benchmark::State& state) {
  Sea sea;
  ViewConeSettings s = ConeOfTheIssue();
  btDiscreteDynamicsWorld& world = sea.scene.System<PhysicsWorld>().BulletWorld();
  std::vector<Vec3> outline;
  ViewConeMesh out;
  Mesh mesh;
  mesh.MarkDynamic();
  size_t i = 0, rays = 0;
  for (auto _ : state) {
    i = (i + 1) % kLoopPoints;
    const Vec3 o = sea.origins[i];
    rays += static_cast<size_t>(ViewCone::Outline(
        s, sea.yaws[i],
        [&](const Vec3& dir) {
          Vec3 end = o + dir * s.viewRadius;
          btVector3 from(o.x, o.y, o.z), to(end.x, end.y, end.z);
          btCollisionWorld::ClosestRayResultCallback cb(from, to);
          world.rayTest(from, to, cb);
          if (!cb.hasHit()) return ViewCastInfo{false, end, s.viewRadius, dir};
          const btVector3& p = cb.m_hitPointWorld;
          return ViewCastInfo{true, Vec3(p.x(), p.y(), p.z()), cb.m_closestHitFraction * s.viewRadius, dir};
        },
        outline));
    ViewCone::Mesh(s, WorldToLocal(o, sea.yaws[i]), outline, out);
    ViewCone::Upload(out, mesh);
    benchmark::DoNotOptimize(mesh.Version());
  }
  state.counters["rays"] = static_cast<double>(rays) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ConeFrameBulletRayTest)->Unit(benchmark::kMicrosecond);

constexpr int kTargetLayer = 8;

std::shared_ptr<Template> BenchShark() {
  auto root = std::make_unique<GameObject>("Shark");
  Shark& shark = root->AddComponent<Shark>();
  shark.moveSpeed = 4;
  FoVController& controller = root->AddComponent<FoVController>();
  ViewConeSettings s = ConeOfTheIssue();
  for (float yaw : {0.f, 180.f}) {
    auto cone = std::make_unique<GameObject>(yaw == 0 ? "ConeAhead" : "ConeBehind");
    cone->transform().SetLocalEulerAngles(Vec3(0, yaw, 0));
    FieldOfView& fov = cone->AddComponent<FieldOfView>();
    fov.viewRadius = s.viewRadius;
    fov.viewAngle = s.viewAngle;
    fov.meshResolution = s.meshResolution;
    fov.edgeResolveIterations = s.edgeResolveIterations;
    fov.edgeDstThreshold = s.edgeDstThreshold;
    fov.targetMask = LayerMask::Of({kTargetLayer});
    fov.obstacleMask = LayerMask::Of({kObstacleLayer});
    fov.shark = &shark;
    fov.viewMeshFilter = &cone->AddComponent<MeshFilter>();
    auto edge = std::make_unique<GameObject>("Edge");  // the shipped sharks draw the bright band too
    fov.edgeMeshFilter = &edge->AddComponent<MeshFilter>();
    cone->AddChild(std::move(edge));
    controller._fieldOfViews.push_back(&fov);
    root->AddChild(std::move(cone));
  }
  auto t = std::make_shared<Template>();
  t->SetRoot(std::move(root));
  return t;
}

// range(0): cones, two per shark (an odd count leaves the last shark one cone).
void BM_SharksFrame(benchmark::State& state) {
  Sea sea;
  const int wanted = static_cast<int>(state.range(0));
  const int sharks = (wanted + 1) / 2;
  for (int i = 0; i < 20; ++i) {
    GameObject& buoy = sea.scene.CreateGameObject("Buoy");
    buoy.SetLayer(kTargetLayer);
    buoy.transform().SetPosition(sea.origins[static_cast<size_t>(i * kLoopPoints / 20)]);
    buoy.AddComponent<SphereCollider>().SetRadius(0.4f);
  }
  GameObject& cell = sea.scene.CreateGameObject("SharkCell");
  SharkSpawner& spawner = cell.AddComponent<SharkSpawner>();
  spawner.targetSharkCount = sharks;
  spawner.sharkTemplate = BenchShark();
  for (int i = 0; i < 24; ++i) {
    GameObject& w = sea.scene.CreateGameObject("Waypoint");
    w.transform().SetPosition(sea.origins[static_cast<size_t>(i * kLoopPoints / 24)]);
    spawner.sharkWaypoints.push_back(&w.transform());
  }
  for (int i = 0; i < sharks; ++i) {
    GameObject& p = sea.scene.CreateGameObject("Spawn");
    p.transform().SetPosition(sea.origins[static_cast<size_t>(i * kLoopPoints / std::max(1, sharks))]);
    spawner.spawnPoints.push_back(&p.transform());
  }
  spawner.Init();
  if (wanted % 2 == 1) {
    FoVController* last = spawner.sharks.back()->GetComponent<FoVController>();
    last->_fieldOfViews.back()->gameObject().SetActive(false);
    last->_fieldOfViews.pop_back();
  }
  std::vector<FieldOfView*> cones = sea.scene.FindAll<FieldOfView>();
  // Drawn as in a window, though no GL device is here: the figure is the frame a player's game runs.
  FieldOfView::drawWithoutGraphics = true;
  for (int i = 0; i < 10; ++i) PlayerLoop::Frame(1.f / 60);
  int frame = 0;
  for (auto _ : state) {
    PlayerLoop::Frame(1.f / 60);
    if (++frame % 3 != 0)
      for (FieldOfView* c : cones) c->FindVisibleTargets();
  }
  state.counters["cones"] = static_cast<double>(cones.size());
  size_t listed = 0;
  for (FieldOfView* c : cones) listed += c->visibleTargets.size();
  state.counters["seen"] = static_cast<double>(listed);
  FieldOfView::drawWithoutGraphics = false;
}
BENCHMARK(BM_SharksFrame)->Arg(5)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

}  // namespace
