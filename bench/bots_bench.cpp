// A frame of 100 bots: their state machines and states, the agents walking them, the rotation
// towards where each heads and the animator's stride, through the whole player loop.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/fsm/state_machine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "samples/bots/bot_animator.h"
#include "samples/bots/bots_state_data.h"
#include "samples/bots/idle_state.h"
#include "samples/bots/move_to_position_state.h"
#include "samples/bots/move_to_target_state.h"
#include "samples/bots/random_walking_state.h"
#include "samples/bots/rotation_from_nav_agent.h"
#include "samples/bots/select_state.h"
#include "game/core/event_manager.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

// The ground is far wider than the bots roam in a run, so that none stands stuck at its edge (a
// walk to a point off the ground never ends) and every frame keeps the same mix of walks and choices.
void BM_Bots100Frame(benchmark::State& state) {
  Scene scene;
  Scene* before = &Scene::Active();
  Scene::SetActive(&scene);
  Log::SetConsoleEnabled(false);
  Random::Seed(3);
  scene.CreateGameObject("Ground").AddComponent<NavSurface>().SetSize({400, 400});
  for (int i = 0; i < 100; ++i) {
    auto bot = std::make_unique<GameObject>("Bot");
    bot->transform().SetPosition(Vec3((i % 10) * 5 - 22.5f, 0, (i / 10) * 5 - 22.5f));
    StateMachine& m = bot->AddComponent<StateMachine>();
    for (const char* s : {"IdleState", "SelectState", "RandomWalkingState", "MoveToPositionState", "MoveToTargetState"})
      m.AddState(s);
    m.AddTransition("IdleState", "SelectState");
    m.AddTransition("SelectState", "RandomWalkingState");
    m.AddTransition("RandomWalkingState", "SelectState");
    m.AddTransition("MoveToPositionState", "SelectState");
    m.AddTransition("MoveToTargetState", "SelectState");
    NavAgent& agent = bot->AddComponent<NavAgent>();
    agent.SetSpeed(2.2f);
    agent.SetUpdateRotation(false);
    auto model = std::make_unique<GameObject>("Model");
    auto leg = std::make_unique<GameObject>("Leg");
    BotAnimator& animator = bot->AddComponent<BotAnimator>();
    animator.leftLeg = &leg->transform();
    BotsStateData& data = bot->AddComponent<BotsStateData>();
    data.Agent = &agent;
    data.Animator = &animator;
    bot->AddComponent<IdleState>();
    bot->AddComponent<SelectState>();
    bot->AddComponent<RandomWalkingState>();
    bot->AddComponent<MoveToPositionState>();
    bot->AddComponent<MoveToTargetState>();
    bot->AddComponent<RotationFromNavAgent>().rotationObject = &model->transform();
    GameObject& placed = scene.Adopt(std::move(bot));
    data.Main = &placed;
    GameObject& m2 = scene.Adopt(std::move(model), &placed.transform());
    scene.Adopt(std::move(leg), &m2.transform());
  }
  constexpr float kDt = 1.f / 60;
  PlayerLoop::Frame(kDt);
  EventManager::OnStartGame().Invoke();
  for (int i = 0; i < 120; ++i) PlayerLoop::Frame(kDt);  // every bot under way
  for (auto _ : state) PlayerLoop::Frame(kDt);
  // Shows the agents were walking, not standing stuck: bots moving at over 1 unit/s at the end.
  int moving = 0;
  for (NavAgent* a : scene.FindAll<NavAgent>()) moving += glm::length(a->Velocity()) > 1;
  state.counters["moving"] = moving;
  int walking = 0;
  for (StateMachine* m : scene.FindAll<StateMachine>()) walking += m->CurrentStateName() == "RandomWalkingState";
  state.counters["walking"] = walking;
  EventManager::Reset();
  scene.Clear();
  Scene::SetActive(before);
}
BENCHMARK(BM_Bots100Frame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
