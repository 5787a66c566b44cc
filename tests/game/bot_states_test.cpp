// The state machine and the states bound to it: which changes the graph lets through and what each
// raises, the content problems of a broken graph, the rare update's period, a change asked for while
// entering (refused, then made at the first update instead of that update), the error lines, and the
// bots' own states on a real navigation mesh.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/fsm/state_machine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"
#include "engine/serialize/scene_manager.h"
#include "samples/bots/bot_animator.h"
#include "samples/bots/bots_state_data.h"
#include "samples/bots/idle_state.h"
#include "samples/bots/move_to_position_state.h"
#include "samples/bots/random_walking_state.h"
#include "samples/bots/select_state.h"
#include "game/core/event_manager.h"
#include "support/world.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

// Probes live outside the anonymous namespace: a state binds to the node named after its class.
class FsmProbeA : public State<BotsStateData> {
 public:
  // Every hook call in the order it came. Tests clear it to drop what earlier frames logged, then
  // compare the rest exactly.
  std::vector<std::string> calls;
  // State to ask for from OnEnter; empty means ask for nothing. It is not reset after use, so each
  // later entry asks again.
  std::string changeOnEnter;
  void SetChangeOnEnter(std::string to) { changeOnEnter = std::move(to); }

 protected:
  // Logs before asking, so the entry is recorded even when the change is refused. The machine is
  // still in the middle of its own change here, which is why a request made at this point has to
  // wait for the first update.
  void OnEnter() override {
    calls.push_back("enter");
    if (!changeOnEnter.empty()) ChangeState(changeOnEnter);
  }
  void OnUpdate() override { calls.push_back("update"); }
  void OnRareUpdate() override { calls.push_back("rare"); }
  void OnExit() override { calls.push_back("exit"); }
};
// Adds nothing but a class name of its own: binding goes by class, so a second node needs a second
// type.
class FsmProbeB : public FsmProbeA {};
// No graph here has a node of this name, so it serves both as a state that cannot bind and as a
// target that cannot be reached.
class FsmProbeMissing : public FsmProbeA {};

namespace {

using namespace engine;
using engine::testing::RunFrames;
using ::testing::ElementsAre;

// Drives the bare machine through its events, with no State components bound to the nodes.
class StateMachineTest : public engine::testing::WorldTest {
 protected:
  // A graph A -> B (and B -> A when `back`), with a log of its events.
  StateMachine& Machine(bool back) {
    auto object = std::make_unique<GameObject>("Bot");
    StateMachine& m = object->AddComponent<StateMachine>();
    // C gets a node but no transition, so a refused change to C shows a missing edge, while
    // "Nowhere" shows a missing node.
    for (const char* name : {"A", "B", "C"}) {
      StateMachine::State& s = m.AddState(name);
      // `name` is copied as a pointer to a string literal, so the handler can use it long after
      // this loop has ended.
      s.entered.Add([this, name] { events.push_back(std::string("entered ") + name); });
      s.exited.Add([this, name] { events.push_back(std::string("exited ") + name); });
    }
    m.AddTransition("A", "B");
    if (back) m.AddTransition("B", "A");
    m.SetInitialState("A");
    // The graph is finished before the scene gets the object, so no frame sees it half built. Only
    // ownership moves; `m` still refers to the same component.
    scene().Adopt(std::move(object));
    return m;
  }
  std::vector<std::string> events;
};

TEST_F(StateMachineTest, ChangesOnlyAlongATransitionFromTheCurrentState) {
  // `results` holds one entry per entry of `path`. For {"B", "B"} the first request goes from A to
  // B and returns true; the second asks for B to B, which the graph lacks, so it returns false and
  // B stays current.
  struct Case {
    const char* name;
    std::vector<std::string> path;  // changes asked for after the start, in order
    std::vector<bool> results;
    std::string current;
  };
  const Case cases[] = {
      {"along a transition", {"B"}, {true}, "B"},
      {"no transition from the current state", {"C"}, {false}, "A"},
      {"a state the graph lacks", {"Nowhere"}, {false}, "A"},
      {"to itself without a transition", {"A"}, {false}, "A"},
      {"there and back", {"B", "A"}, {true, true}, "A"},
      {"a transition from another state", {"B", "B"}, {true, false}, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a machine that has not started yet. The fixture outlives the rows, so its
    // event log is cleared by hand.
    engine::testing::ResetWorld();
    events.clear();
    StateMachine& m = Machine(true);
    EXPECT_FALSE(m.TryChangeState("B")) << "nothing is current before the start";
    EXPECT_EQ(m.CurrentStateName(), "");
    // The first frame makes the initial state current; until then every request below would be
    // refused.
    RunFrames(1);
    ASSERT_EQ(m.CurrentStateName(), "A");
    std::vector<bool> results;
    for (const std::string& to : c.path) results.push_back(m.TryChangeState(to));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(m.CurrentStateName(), c.current);
  }
}

TEST_F(StateMachineTest, RaisesExitedThenEnteredAndUpdatedOncePerFrameWhileCurrent) {
  StateMachine& m = Machine(false);
  int updatesA = 0, updatesB = 0;
  m.FindState("A")->updated.Add([&] { ++updatesA; });
  m.FindState("B")->updated.Add([&] { ++updatesB; });
  RunFrames(3);
  // Three frames give three updates, so the frame that enters A also updates it.
  EXPECT_EQ(updatesA, 3);
  ASSERT_TRUE(m.TryChangeState("B"));
  // No frame runs between the change and this check: both "exited A" and "entered B" are raised
  // inside TryChangeState.
  EXPECT_THAT(events, ElementsAre("entered A", "exited A", "entered B"));
  RunFrames(2);
  EXPECT_EQ(updatesA, 3);
  EXPECT_EQ(updatesB, 2);
  EXPECT_EQ(m.FindState("Nowhere"), nullptr);
}

TEST_F(StateMachineTest, RefusesAChangeAskedForWhileItIsAlreadyChanging) {
  StateMachine& m = Machine(true);
  // Starts as true, so the check below also fails if the handler never runs.
  bool inner = true;
  // The way from B back to A exists in this graph, so the change still in progress is the only
  // reason left to refuse.
  m.FindState("B")->entered.Add([&] { inner = m.TryChangeState("A"); });
  RunFrames(1);
  ASSERT_TRUE(m.TryChangeState("B"));
  EXPECT_FALSE(inner);
  EXPECT_EQ(m.CurrentStateName(), "B");
}

// The machine needs no object or scene here, since only its lists are inspected. Problems come in
// a fixed order: states, initial state, transitions. Indices count from zero in the order added,
// so the second "Idle" is states[2] and the edge from Walk to Run is transitions[1].
TEST(StateMachineProblems, NamesEveryFieldThatPointsAtAMissingState) {
  StateMachine m;
  m.AddState("Idle");
  m.AddState("Walk");
  m.AddState("Idle");
  m.SetInitialState("Sleep");
  m.AddTransition("Idle", "Walk");
  m.AddTransition("Walk", "Run");
  m.AddTransition("Fly", "Idle");
  std::vector<std::string> lines;
  for (const auto& p : m.Problems()) lines.push_back(p.field + ": " + p.what);
  EXPECT_THAT(lines, ElementsAre("states[2].name: state \"Idle\" is named twice", "initialState: no state \"Sleep\" in the graph",
                                 "transitions[1].to: no state \"Run\" in the graph",
                                 "transitions[2].from: no state \"Fly\" in the graph"));
}

TEST(StateMachineProblems, ABrokenGraphInAContentFileIsAnErrorWithFileObjectAndField) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("fsm-check-" + std::to_string(getpid()));
  fs::create_directories(dir / "Samples");
  // The second transition leads to a state missing from the list. The bot sits under "Island" so
  // that the error has to spell out the whole object path.
  std::ofstream(dir / "Samples" / "Broken.json") << R"({"objects": [{"name": "Island", "children": [
    {"name": "Bot", "components": [{"type": "StateMachine", "initialState": "IdleState",
      "states": [{"name": "IdleState"}, {"name": "SelectState"}],
      "transitions": [{"from": "IdleState", "to": "SelectState"}, {"from": "SelectState", "to": "RandomWalkingState"}]}]}]}]})";
  // A sound graph that also leaves out initialState, which must not count as a problem.
  std::ofstream(dir / "Samples" / "Fine.json") << R"({"objects": [{"name": "Bot", "components": [{"type": "StateMachine",
      "states": [{"name": "IdleState"}, {"name": "SelectState"}], "transitions": [{"from": "IdleState", "to": "SelectState"}]}]}]})";
  Application::SetContentDir(dir);
  std::vector<ContentError> all, start;
  // Runs just the one registered check over the whole content directory. If no check had this
  // name, `all` would stay empty and the size assertion below would fail.
  for (const auto& c : ContentChecks::All())
    if (c.name == "state machines") c.check(all);
  // A start (a load) stops on the broken graph before it builds anything; the sound one passes.
  EXPECT_FALSE(SceneManager::LoadSceneNow("Samples/Broken.json", start));
  std::vector<ContentError> readErrors;
  // Adds to the same list as the refused load, so the single line expected at the end also proves
  // that this file contributed none.
  ContentChecks::CheckScene("Samples/Fine.json", SceneFile::Read("Samples/Fine.json", readErrors), start);
  EXPECT_TRUE(readErrors.empty());
  // The content directory is global. It is put back before the assertions, because a failing
  // ASSERT leaves the test at once and later tests would look in a deleted directory.
  Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  fs::remove_all(dir);
  const std::string line =
      "Samples/Broken.json: objects/Island/Bot/StateMachine.transitions[1].to: no state \"RandomWalkingState\" in the graph";
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].ToString(), line);
  // A load may report problems of other kinds too; only those located in a StateMachine are
  // compared.
  std::vector<std::string> startLines;
  for (const auto& e : start)
    if (e.where.find("StateMachine") != std::string::npos) startLines.push_back(e.ToString());
  EXPECT_THAT(startLines, ElementsAre(line)) << "the scene's start stops on it too, and a sound graph passes";
}

class BoundStateTest : public engine::testing::WorldTest {
 protected:
  // An object with a graph FsmProbeA <-> FsmProbeB (the way back only when `back`) and the probes.
  GameObject& Bot(bool back, int skipFrames = 10, std::string changeOnEnter = "") {
    auto object = std::make_unique<GameObject>("Bot");
    StateMachine& m = object->AddComponent<StateMachine>();
    // No initial state is set, so the machine starts in the first node added. The tests count on
    // that being FsmProbeA.
    m.AddState("FsmProbeA");
    m.AddState("FsmProbeB");
    m.AddTransition("FsmProbeA", "FsmProbeB");
    if (back) m.AddTransition("FsmProbeB", "FsmProbeA");
    // The states on one object share this component; CurrentState and PrevState are read from it
    // after a change.
    object->AddComponent<BotsStateData>();
    a = &object->AddComponent<FsmProbeA>();
    a->SetRareUpdateSkipFrames(skipFrames);
    a->SetChangeOnEnter(std::move(changeOnEnter));
    b = &object->AddComponent<FsmProbeB>();
    machine = &m;
    return scene().Adopt(std::move(object));
  }
  // Borrowed pointers into the object the scene owns, null until Bot() has run.
  FsmProbeA* a = nullptr;
  FsmProbeB* b = nullptr;
  StateMachine* machine = nullptr;
};

TEST_F(BoundStateTest, RareUpdateRunsOnEveryNthUpdateAfterEntering) {
  GameObject& bot = Bot(true, 3);
  RunFrames(9);
  std::vector<int> rareAt;
  // Counts updates while reading the log, so each rare call is filed under the update it follows.
  // With a period of 3 that gives 3, 6, 9; a rare call made ahead of its frame's update would give
  // 2, 5, 8.
  int update = 0;
  for (const std::string& c : a->calls) {
    if (c == "update") ++update;
    if (c == "rare") rareAt.push_back(update);
  }
  EXPECT_THAT(rareAt, ElementsAre(3, 6, 9));
  EXPECT_EQ(bot.GetComponent<BotsStateData>()->CurrentState, "FsmProbeA");
  EXPECT_TRUE(a->IsCurrent());
  EXPECT_FALSE(b->IsCurrent());
}

TEST_F(BoundStateTest, AChangeRefusedWhileEnteringIsMadeAtTheFirstUpdateInsteadOfIt) {
  Bot(true);
  RunFrames(1);
  a->calls.clear();
  b->SetChangeOnEnter("FsmProbeA");  // the machine is still moving when B's OnEnter asks
  // The outer change succeeds although the one B asks for inside it is refused, and B remembers
  // its request.
  ASSERT_TRUE(machine->TryChangeState("FsmProbeB"));
  EXPECT_EQ(machine->CurrentStateName(), "FsmProbeB");
  EXPECT_TRUE(b->IsChangedOnEnter());
  // Drops B's "enter", leaving only what the next frame does to it.
  b->calls.clear();
  RunFrames(1);
  EXPECT_EQ(machine->CurrentStateName(), "FsmProbeA");
  EXPECT_THAT(b->calls, ElementsAre("exit")) << "no OnUpdate in the frame the waiting change is made";
  auto* data = a->GetComponent<BotsStateData>();
  EXPECT_EQ(data->PrevState, "FsmProbeB");
  EXPECT_EQ(data->CurrentState, "FsmProbeA");
  // The previous state is matched by class, the same way a state finds its node.
  EXPECT_TRUE(a->IsFrom<FsmProbeB>());
}

TEST_F(BoundStateTest, AWaitingChangeTheGraphStillRefusesIsLoggedOnEveryUpdate) {
  Bot(false);
  RunFrames(1);
  b->SetChangeOnEnter("FsmProbeA");  // no way back from B
  ASSERT_TRUE(machine->TryChangeState("FsmProbeB"));
  // Opened after the change, so whatever entering B logged is left out and three frames must
  // account for exactly three lines.
  LogCapture log;
  RunFrames(3);
  int lines = 0;
  for (const auto& e : log.Entries())
    if (e.level == LogLevel::Error && e.text == "Transition from FsmProbeB to FsmProbeA not found") ++lines;
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(machine->CurrentStateName(), "FsmProbeB");
  // The retry takes the place of OnUpdate even when it fails, so B gets no update while its
  // request waits.
  EXPECT_THAT(b->calls, ::testing::Not(::testing::Contains("update")));
}

TEST_F(BoundStateTest, ARefusalAfterTheFirstUpdateIsLoggedAtOnceAndNotRetried) {
  Bot(false);
  // The request must come after A's first update, because one refused earlier would be kept and
  // retried.
  RunFrames(2);
  LogCapture log;
  a->ChangeState("FsmProbeMissing");
  EXPECT_TRUE(log.Contains("Transition from FsmProbeA to FsmProbeMissing not found"));
  EXPECT_FALSE(a->IsChangedOnEnter());
  RunFrames(1);
  // Still one error after another frame: the refusal was logged once and dropped.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(BoundStateTest, AStateWithoutANodeLogsAndNeverRuns) {
  // Opened before the object exists, so the message is caught whether binding happens on adoption
  // or in the first frame.
  LogCapture log;
  auto object = std::make_unique<GameObject>("Bot");
  object->AddComponent<StateMachine>().AddState("FsmProbeA");
  object->AddComponent<BotsStateData>();
  object->AddComponent<FsmProbeA>();
  auto& missing = object->AddComponent<FsmProbeMissing>();
  scene().Adopt(std::move(object));
  RunFrames(3);
  EXPECT_TRUE(log.Contains("State FsmProbeMissing not found in state machine"));
  EXPECT_FALSE(missing.Bound());
  // Not even "enter" or "exit" was logged: an unbound state gets none of its hooks.
  EXPECT_TRUE(missing.calls.empty());
}

// The bots' states on a 40 x 40 navigation surface, without an animator.
class BotsTest : public engine::testing::WorldTest {
 protected:
  GameObject& Bot() {
    GameObject& ground = scene().CreateGameObject("Ground");
    NavSurface& surface = ground.AddComponent<NavSurface>();
    surface.SetSize({40, 40});
    auto object = std::make_unique<GameObject>("Bot");
    StateMachine& m = object->AddComponent<StateMachine>();
    // IdleState comes first and no initial state is set, so the bot begins idle.
    for (const char* s : {"IdleState", "SelectState", "RandomWalkingState", "MoveToPositionState"}) m.AddState(s);
    m.AddTransition("IdleState", "SelectState");
    m.AddTransition("SelectState", "RandomWalkingState");
    m.AddTransition("RandomWalkingState", "SelectState");
    // Both movement states lead back to SelectState and never straight to each other, so every new
    // choice passes through it.
    m.AddTransition("MoveToPositionState", "SelectState");
    m.AddTransition("SelectState", "MoveToPositionState");
    NavAgent& agent = object->AddComponent<NavAgent>();
    agent.SetSpeed(6);
    BotsStateData& data = object->AddComponent<BotsStateData>();
    // References are wired by hand here. Animator stays empty, so the states have to work without
    // one.
    data.Agent = &agent;
    object->AddComponent<IdleState>();
    object->AddComponent<SelectState>();
    object->AddComponent<RandomWalkingState>();
    object->AddComponent<MoveToPositionState>();
    machine = &m;
    GameObject& bot = scene().Adopt(std::move(object));
    data.Main = &bot;
    return bot;
  }
  StateMachine* machine = nullptr;
};

TEST_F(BotsTest, IdleUntilTheGameStartsThenWalksToPointsWithinTenUnits) {
  GameObject& bot = Bot();
  auto* data = bot.GetComponent<BotsStateData>();
  // Time alone must not end idling; only the start event does.
  RunFrames(30);
  EXPECT_EQ(machine->CurrentStateName(), "IdleState");
  const Vec3 start = bot.transform().Position();
  // The change happens inside Invoke, so SelectState is already current with no frame in between.
  EventManager::OnStartGame().Invoke();
  EXPECT_EQ(machine->CurrentStateName(), "SelectState");
  EXPECT_TRUE(bot.GetComponent<SelectState>()->IsFrom<IdleState>());
  RunFrames(1);  // select's change, asked for while entering, is made at its first update
  ASSERT_EQ(machine->CurrentStateName(), "RandomWalkingState");
  const Vec3 goal = bot.GetComponent<NavAgent>()->Destination();
  // Height is left out, since the limit applies on the ground plane; the extra 0.001 absorbs
  // rounding.
  EXPECT_LE(glm::length(Vec3(goal.x - start.x, 0, goal.z - start.z)), 10.001f);
  int walks = 0;
  std::string last = machine->CurrentStateName();
  for (int i = 0; i < 60 * 20; ++i) {
    RunFrames(1);
    // Counts entries into walking, not frames spent there. The walk already under way is not
    // counted, so 2 means two further walks.
    if (machine->CurrentStateName() != last && machine->CurrentStateName() == "RandomWalkingState") ++walks;
    last = machine->CurrentStateName();
  }
  EXPECT_GE(walks, 2) << "select and walk take turns";
  EXPECT_EQ(data->Animator.Get(), nullptr);
}

TEST_F(BotsTest, MovesToItsPositionAndSelectsAgain) {
  GameObject& bot = Bot();
  auto* data = bot.GetComponent<BotsStateData>();
  // The point lies 10 units from the origin (8 and 6 along the axes), under two seconds at speed
  // 6, so the 600 frames below leave ample room.
  data->PositionToMove = Vec3(8, 0, -6);
  RunFrames(2);
  EventManager::OnStartGame().Invoke();
  ASSERT_TRUE(machine->TryChangeState("MoveToPositionState")) << "from select, before its walk is retried";
  bool arrived = false;
  for (int i = 0; i < 60 * 10 && !arrived; ++i) {
    RunFrames(1);
    // PrevState takes this name only when the state is left, so it marks the end of the move, not
    // its beginning.
    arrived = data->PrevState == "MoveToPositionState";
  }
  ASSERT_TRUE(arrived);
  const Vec3 p = bot.transform().Position();
  EXPECT_NEAR(p.x, 8, 0.1f);
  EXPECT_NEAR(p.z, -6, 0.1f);
}

}  // namespace
