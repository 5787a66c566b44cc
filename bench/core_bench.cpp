// Costs of the object model: the per-frame hook dispatch and Instantiate.
#include "engine/core/field_visitor.h"
#include "engine/core/path_pattern.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/serialize/scene_file.h"

#include <benchmark/benchmark.h>

namespace engine {
namespace {

class Spinner : public Component {
 public:
  float angle = 0;
  float speed = 1;
  Ref<GameObject> link;
  void Visit(FieldVisitor& v) override {
    v.Field("angle", angle);
    v.Field("speed", speed);
    v.Field("link", link);
  }
  void OnFrame() override { angle += speed; }
};
ENGINE_REGISTER_COMPONENT(Spinner);

class Idle : public Component {
 public:
  int value = 0;
  void Visit(FieldVisitor& v) override { v.Field("value", value); }
};
ENGINE_REGISTER_COMPONENT(Idle);

// 1,000 objects of ten per-frame components each.
void AddSpinners(Scene& scene) {
  for (int i = 0; i < 1000; ++i) {
    GameObject& g = scene.CreateGameObject("g");
    for (int k = 0; k < 10; ++k) g.AddComponent<Spinner>();
  }
}

void BM_FrameHookDispatch10k(benchmark::State& state) {
  Scene scene;
  Scene* before = &Scene::Active();
  Scene::SetActive(&scene);
  AddSpinners(scene);
  scene.RunFirstFrames();
  for (auto _ : state) {
    scene.RunFrame();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  Scene::SetActive(before);
}
BENCHMARK(BM_FrameHookDispatch10k)->Unit(benchmark::kMicrosecond);

// The whole player loop around the same 10,000 components (with physics steps and stages empty).
void BM_PlayerLoopFrame10k(benchmark::State& state) {
  Scene scene;
  Scene* before = &Scene::Active();
  Scene::SetActive(&scene);
  AddSpinners(scene);
  PlayerLoop::Frame(1.f / 60);
  for (auto _ : state) PlayerLoop::Frame(1.f / 60);
  Scene::SetActive(before);
}
BENCHMARK(BM_PlayerLoopFrame10k)->Unit(benchmark::kMicrosecond);

// A template of 50 objects (a root with 7 branches of 7) and 100 components with inner references.
std::unique_ptr<GameObject> MakeTemplate() {
  auto root = std::make_unique<GameObject>("Root");
  root->AddComponent<Spinner>();
  root->AddComponent<Idle>();
  std::vector<GameObject*> all{root.get()};
  for (int b = 0; b < 7; ++b) {
    GameObject& branch = root->AddChild(std::make_unique<GameObject>("Branch"));
    all.push_back(&branch);
    for (int l = 0; l < 6; ++l) all.push_back(&branch.AddChild(std::make_unique<GameObject>("Leaf")));
  }
  all.push_back(&root->AddChild(std::make_unique<GameObject>("Tail")));
  for (size_t i = 1; i < all.size(); ++i) {
    all[i]->AddComponent<Spinner>().link = all[(i * 7) % all.size()];
    all[i]->AddComponent<Idle>();
  }
  return root;
}

void BM_Instantiate50Objects100Components(benchmark::State& state) {
  Scene scene;
  Scene* before = &Scene::Active();
  Scene::SetActive(&scene);
  auto proto = MakeTemplate();
  for (auto _ : state) {
    GameObject& copy = Instantiate(*proto);
    benchmark::DoNotOptimize(&copy);
    state.PauseTiming();
    scene.DestroyImmediate(&copy);
    state.ResumeTiming();
  }
  Scene::SetActive(before);
}
BENCHMARK(BM_Instantiate50Objects100Components)->Unit(benchmark::kMicrosecond);

}  // namespace
// A pattern of many "**" against a deep path it does not match: a backtracking matcher takes time
// exponential in the number of "**"; this one grows with the pattern's size times the path's.
void BM_PathPatternManyDoubleStars(benchmark::State& state) {
  const int stars = static_cast<int>(state.range(0));
  std::string pattern, path;
  for (int i = 0; i < stars; ++i) pattern += "**/a/";
  pattern += "b";
  for (int i = 0; i < 64; ++i) path += i ? "/a" : "a";
  PathPattern compiled(pattern);
  for (auto _ : state) benchmark::DoNotOptimize(compiled.Matches(path));
}
BENCHMARK(BM_PathPatternManyDoubleStars)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace engine
