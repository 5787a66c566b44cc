// One physics step of the ragdoll sample's figure while it falls: 11 bodies (boxes) tied by 10
// joints (hinges at the elbows and knees, cone-twists elsewhere), on the sample's quay. The figure
// is stood up and let fall again every 100 steps (2 s), outside the timing, so the figure is always
// falling or tumbling, never asleep.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/serialize/scene_file.h"
#include "samples/ragdoll/ragdoll_helper.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

void BM_RagdollStep11Bodies10Joints(benchmark::State& state) {
  Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  Scene scene;
  Scene* before = &Scene::Active();
  Scene::SetActive(&scene);
  std::vector<ContentError> errors;
  if (!SceneFile::LoadInto(scene, "Samples/Ragdoll.json", errors)) {
    state.SkipWithError(errors.empty() ? "Samples/Ragdoll.json: empty" : errors[0].ToString().c_str());
    Scene::SetActive(before);
    return;
  }
  RagdollHelper* helper = scene.FindFirst<RagdollHelper>();
  if (!helper) {
    state.SkipWithError("no RagdollHelper in the sample");
    Scene::SetActive(before);
    return;
  }
  helper->Collect();
  PhysicsWorld& world = scene.System<PhysicsWorld>();
  const float dt = Time::FixedDeltaTime();
  auto fall = [&] {
    helper->DeactivateRagdoll();
    helper->ActivateRagdoll();
    world.Step(dt);  // the bodies and joints join Bullet here, outside the timing
  };
  fall();
  if (world.BodyCount() != 11 || world.JointConstraintCount() != 10) {
    state.SkipWithError("the sample's ragdoll is not 11 bodies and 10 joints");
    Scene::SetActive(before);
    return;
  }
  int steps = 0;
  for (auto _ : state) {
    world.Step(dt);
    if (++steps % 100 == 0) {
      state.PauseTiming();
      fall();
      state.ResumeTiming();
    }
  }
  state.counters["bodies"] = world.BodyCount();
  state.counters["joints"] = world.JointConstraintCount();
  Scene::SetActive(before);
}
BENCHMARK(BM_RagdollStep11Bodies10Joints)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
