// The physics costs the game pays every frame, on a harbour-sized world: 60 static obstacles (rocks,
// quays, buoys, piers as boxes, spheres and capsules) over 120 x 120 units of sea.
//   - one ray cast among them, beside Bullet's own rayTest on the same world and rays, in the same
//     run; then both again on 60 triangle-mesh rocks, where our ray cast also ends in Bullet's
//     per-object test, so that what differs is the cost of our layer (masks, results) alone;
//   - a frame of sight checks: 300 rays (the vision cones' fans) and 6 sphere overlaps, after the
//     waves moved (so the frame's first query syncs the world);
//   - one physics step with the ship (a dynamic body steered every step), the 60 obstacles and 20
//     triggers (ports, gates and waves; the waves roam by their transforms).
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_triangles.h"
#include "engine/physics/sphere_collider.h"

#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr int kObstacles = 60;
constexpr int kTriggers = 20;
constexpr float kHalfArea = 60;    // the obstacles stand in [-60, 60] x [-60, 60]
constexpr float kRayLength = 40;   // a vision cone's reach and then some
constexpr int kObstacleLayer = 9;  // obstacles on 9, the ship on 8, triggers on 0

struct Harbour {
  Scene scene;
  Scene* before = nullptr;
  Rigidbody* ship = nullptr;
  std::vector<Transform*> waves;
  std::vector<Vec3> waveHomes;
  std::vector<Vec3> origins, directions;

  // `meshRocks`: every obstacle a triangle mesh (a box of 12 triangles), which our queries hand to
  // Bullet's own per-object test: what is left to compare there is our layer alone.
  explicit Harbour(bool withTriggersAndShip, bool meshRocks = false) {
    before = &Scene::Active();
    Scene::SetActive(&scene);
    Random::Seed(42);
    for (int i = 0; i < kObstacles; ++i) {
      GameObject& g = scene.CreateGameObject("Obstacle");
      g.SetLayer(kObstacleLayer);
      g.transform().SetPosition(Vec3(Random::Range(-kHalfArea, kHalfArea), 0, Random::Range(-kHalfArea, kHalfArea)));
      g.transform().SetEulerAngles(Vec3(0, Random::Range(0.f, 360.f), 0));
      if (meshRocks) {
        std::vector<Vec3> v;
        std::vector<uint32_t> idx;
        shape_triangles::Box(Vec3(0), Vec3(Random::Range(2.f, 8.f), 3, Random::Range(2.f, 8.f)), v, idx);
        g.AddComponent<MeshCollider>().SetMesh(std::move(v), std::move(idx));
        continue;
      }
      switch (i % 3) {
        case 0: g.AddComponent<BoxCollider>().SetSize(Vec3(Random::Range(2.f, 8.f), 3, Random::Range(2.f, 8.f))); break;
        case 1: g.AddComponent<SphereCollider>().SetRadius(Random::Range(1.f, 4.f)); break;
        default: {
          auto& c = g.AddComponent<CapsuleCollider>();
          c.SetRadius(Random::Range(0.5f, 2.f));
          c.SetHeight(6);
          break;
        }
      }
    }
    if (withTriggersAndShip) {
      for (int i = 0; i < kTriggers; ++i) {
        GameObject& g = scene.CreateGameObject(i < 5 ? "Wave" : "Port");
        g.transform().SetPosition(Vec3(Random::Range(-kHalfArea, kHalfArea), 0, Random::Range(-kHalfArea, kHalfArea)));
        auto& c = g.AddComponent<BoxCollider>();
        c.SetSize(Vec3(8, 2, 8));
        c.SetIsTrigger(true);
        if (i < 5) waves.push_back(&g.transform()), waveHomes.push_back(g.transform().Position());
      }
      GameObject& s = scene.CreateGameObject("Ship");
      s.SetLayer(8);
      s.AddComponent<BoxCollider>().SetSize(Vec3(1, 1, 2));
      ship = &s.AddComponent<Rigidbody>();
      ship->SetUseGravity(false);
      ship->SetConstraints(kFreezeRotationX | kFreezeRotationZ | kFreezePositionY);
    }
    // Level rays over the water from random points in random headings: some hit, some run free.
    // They start in open water, as a shark's or the camera's do (Bullet and we differ on a ray that
    // starts inside a shape: it hits at once there, and nothing here).
    World().Sync();
    std::vector<Collider*> inside;
    while (origins.size() < 1024) {
      Vec3 o(Random::Range(-kHalfArea, kHalfArea), 0.5f, Random::Range(-kHalfArea, kHalfArea));
      if (Physics::OverlapSphere(o, 0.f, inside, LayerMask::Of({kObstacleLayer})) > 0) continue;
      origins.push_back(o);
      Vec2 d = glm::normalize(Random::InsideUnitCircle() + Vec2(1e-3f, 0));
      directions.push_back(Vec3(d.x, 0, d.y));
    }
    World().Step(Time::FixedDeltaTime());  // everything built and in Bullet before timing
  }
  ~Harbour() { Scene::SetActive(before); }
  PhysicsWorld& World() { return scene.System<PhysicsWorld>(); }
};

// range(0): 0 = boxes, spheres and capsules; 1 = the same number of triangle-mesh rocks.
void BM_RaycastAmong60Obstacles(benchmark::State& state) {
  Harbour h(false, state.range(0) == 1);
  size_t i = 0, hits = 0;
  RaycastHit hit;
  const LayerMask mask = LayerMask::Of({kObstacleLayer});
  for (auto _ : state) {
    i = (i + 1) & 1023;
    hits += Physics::Raycast(h.origins[i], h.directions[i], kRayLength, mask, &hit);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAmong60Obstacles)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// The same rays straight into Bullet: the floor our ray cast stands on.
void BM_BulletRayTestAmong60Obstacles(benchmark::State& state) {
  Harbour h(false, state.range(0) == 1);
  btDiscreteDynamicsWorld& world = h.World().BulletWorld();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    i = (i + 1) & 1023;
    const Vec3 a = h.origins[i], b = a + h.directions[i] * kRayLength;
    btVector3 from(a.x, a.y, a.z), to(b.x, b.y, b.z);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    world.rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BulletRayTestAmong60Obstacles)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// A frame of sight checks: 300 rays and 6 sphere overlaps (sharks' cones looking for the ship).
void BM_Frame300RaysAnd6Overlaps(benchmark::State& state) {
  Harbour h(true);
  std::vector<Collider*> found;
  RaycastHit hit;
  size_t next = 0;
  const LayerMask obstacles = LayerMask::Of({kObstacleLayer});
  float t = 0;
  for (auto _ : state) {
    // The waves have moved since the last frame's queries, so the first query brings Bullet up to
    // date, as it does in play.
    t += 1.f / 60;
    for (size_t w = 0; w < h.waves.size(); ++w) h.waves[w]->SetPosition(h.waveHomes[w] + Vec3(std::sin(t), 0, 0) * 12.f);
    for (int r = 0; r < 300; ++r) {
      next = (next + 1) & 1023;
      benchmark::DoNotOptimize(Physics::Raycast(h.origins[next], h.directions[next], kRayLength, obstacles, &hit));
    }
    for (int s = 0; s < 6; ++s)
      benchmark::DoNotOptimize(Physics::OverlapSphere(h.origins[(next + 37 * s) & 1023], 15.f, found, LayerMask()));
  }
}
BENCHMARK(BM_Frame300RaysAnd6Overlaps)->Unit(benchmark::kMicrosecond);

// One physics step: the ship steered around a loop through the harbour, five waves roaming by their
// transforms, every trigger pass included.
void BM_PhysicsStepShip60Static20Triggers(benchmark::State& state) {
  Harbour h(true);
  PhysicsWorld& world = h.World();
  const float dt = Time::FixedDeltaTime();
  float t = 0;
  for (auto _ : state) {
    t += dt;
    h.ship->SetVelocity(Vec3(std::cos(t * 0.2f), 0, std::sin(t * 0.2f)) * 8.f);
    for (size_t w = 0; w < h.waves.size(); ++w)
      h.waves[w]->SetPosition(h.waveHomes[w] + Vec3(std::sin(t + static_cast<float>(w)), 0, std::cos(t)) * 12.f);
    world.Step(dt);
  }
  state.counters["pairs"] = static_cast<double>(world.TriggerPairs().size());
}
BENCHMARK(BM_PhysicsStepShip60Static20Triggers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
