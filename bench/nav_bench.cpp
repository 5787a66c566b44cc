// Costs of navigation: baking a level's sea around its islands, and a frame of many agents.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/box_collider.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace engine {
namespace {

constexpr float kSea = 300;  // units across
constexpr int kIslands = 40;

// A 300 x 300 sea for ships of radius 1 with 40 box islands 4 to 16 units across, always the same.
void BuildHarbor(Scene& scene) {
  GameObject& sea = scene.CreateGameObject("Sea");
  auto& surface = sea.AddComponent<NavSurface>();
  surface.SetSize(Vec2(kSea, kSea));
  NavBuildSettings b;
  b.agentRadius = 1;
  b.agentHeight = 2;
  surface.SetSettings(b);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(-kSea / 2 + 20, kSea / 2 - 20), size(4, 16);
  for (int i = 0; i < kIslands; ++i) {
    GameObject& g = scene.CreateGameObject("Island");
    g.transform().SetPosition(Vec3(at(rng), 0, at(rng)));
    g.transform().SetEulerAngles(Vec3(0, size(rng) * 20, 0));
    g.AddComponent<BoxCollider>().SetSize(Vec3(size(rng), 6, size(rng)));
    g.AddComponent<NavObstacle>();
  }
}

class ScopedScene {
 public:
  ScopedScene() : before_(&Scene::Active()) {
    Scene::SetActive(&scene_);
    Log::SetConsoleEnabled(false);
  }
  ~ScopedScene() {
    scene_.Clear();
    Scene::SetActive(before_);
  }
  Scene& operator*() { return scene_; }

 private:
  Scene scene_;
  Scene* before_;
};

// The whole bake as a level start runs it: gather the surface and the islands' triangles, bake the
// tiles (on worker threads, hence real time), set up Detour and snap agents (none here).
void BM_NavBakeSea300With40Islands(benchmark::State& state) {
  ScopedScene scene;
  BuildHarbor(*scene);
  NavWorld& world = (*scene).System<NavWorld>();
  for (auto _ : state) {
    bool ok = world.Bake();
    benchmark::DoNotOptimize(ok);
  }
  const NavMesh* mesh = world.Mesh();
  state.counters["polygons"] = mesh ? mesh->PolygonCount() : 0;
  state.counters["tiles"] = mesh ? mesh->TileCount() : 0;
}
BENCHMARK(BM_NavBakeSea300With40Islands)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bake on one thread, for phones that give us one core.
void BM_NavBakeSea300With40IslandsOneThread(benchmark::State& state) {
  ScopedScene scene;
  BuildHarbor(*scene);
  NavBuildInput input;
  Vec3 c[4];
  (*scene).FindFirst<NavSurface>()->WorldCorners(c);
  input.AddWalkableQuad(c[0], c[1], c[2], c[3]);
  std::vector<Vec3> v;
  std::vector<uint32_t> i;
  for (NavObstacle* o : (*scene).FindAll<NavObstacle>())
    for (Collider* col : o->Colliders()) {
      v.clear();
      i.clear();
      col->AppendWorldTriangles(v, i);
      input.AddObstacleTriangles(v, i);
    }
  NavBuildSettings settings = (*scene).FindFirst<NavSurface>()->Settings();
  for (auto _ : state) {
    NavBuildResult r = NavMeshBuilder::Build(input, settings, 1);
    benchmark::DoNotOptimize(r.mesh);
  }
}
BENCHMARK(BM_NavBakeSea300With40IslandsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of 100 ships sailing between random points of that sea; one that arrives is sent on at
// once, so every frame has the same mix of planning and sailing.
void BM_NavAgents100Frame(benchmark::State& state) {
  ScopedScene scene;
  BuildHarbor(*scene);
  NavWorld& world = (*scene).System<NavWorld>();
  world.Bake();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> at(-kSea / 2 + 5, kSea / 2 - 5);
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 100; ++i) {
    GameObject& g = (*scene).CreateGameObject("Ship");
    g.transform().SetPosition(Vec3(at(rng), 0, at(rng)));
    auto& a = g.AddComponent<NavAgent>();
    a.SetSpeed(8);
    a.SetAcceleration(16);
    a.SetStoppingDistance(1);
    a.SetDestination(Vec3(at(rng), 0, at(rng)));
    agents.push_back(&a);
  }
  constexpr float kDt = 1.f / 60;
  for (int i = 0; i < 120; ++i) world.Update(kDt);  // under way
  int64_t replans = 0;
  for (auto _ : state) {
    world.Update(kDt);
    for (NavAgent* a : agents)
      if (a->Velocity() == Vec3(0)) {
        a->SetDestination(Vec3(at(rng), 0, at(rng)));
        ++replans;
      }
  }
  state.counters["replans/frame"] = benchmark::Counter(static_cast<double>(replans) / state.iterations());
}
BENCHMARK(BM_NavAgents100Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
