// What the sea's hazards cost a frame.
//   - One vision cone's frame (radius 15, 90°, 0.7 rays per degree: 64 rays plus 4 per edge found),
//     moving along a loop among 40 box and cylinder obstacles spread over 200 x 200: the fan, its edge
//     bisections and the mesh rebuilt from scratch. Once with the fan query (one broadphase query,
//     then each ray tests only the shapes it can reach), once with one plain Bullet rayTest per ray,
//     in the same run; the mesh work is the same in both.
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/cylinder_collider.h"
#include "engine/physics/fan_query.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"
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

// The mesh work of a frame: the spec'd rebuild order on a dynamic mesh.
void Rebuild(Mesh& mesh, const ViewConeMesh& m) {
  mesh.Clear();
  mesh.SetVertices(m.vertices);
  mesh.SetTriangles(m.triangles);
  mesh.SetUvs(m.uvs);
  mesh.RecalculateNormals();
}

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
    fan.Begin(sea.origins[i], s.viewRadius, mask);
    candidates += fan.CandidateCount();
    rays += static_cast<size_t>(ViewCone::Outline(
        s, sea.yaws[i],
        [&](float a) {
          FanHit h = fan.Cast(a);
          return ViewCastInfo{h.hit, h.point, h.distance, a};
        },
        outline));
    ViewCone::Mesh(s, WorldToLocal(sea.origins[i], sea.yaws[i]), outline, out);
    Rebuild(mesh, out);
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
        [&](float a) {
          Vec3 end = o + FanQuery::Direction(a) * s.viewRadius;
          btVector3 from(o.x, o.y, o.z), to(end.x, end.y, end.z);
          btCollisionWorld::ClosestRayResultCallback cb(from, to);
          world.rayTest(from, to, cb);
          if (!cb.hasHit()) return ViewCastInfo{false, end, s.viewRadius, a};
          const btVector3& p = cb.m_hitPointWorld;
          return ViewCastInfo{true, Vec3(p.x(), p.y(), p.z()), cb.m_closestHitFraction * s.viewRadius, a};
        },
        outline));
    ViewCone::Mesh(s, WorldToLocal(o, sea.yaws[i]), outline, out);
    Rebuild(mesh, out);
    benchmark::DoNotOptimize(mesh.Version());
  }
  state.counters["rays"] = static_cast<double>(rays) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ConeFrameBulletRayTest)->Unit(benchmark::kMicrosecond);

}  // namespace
