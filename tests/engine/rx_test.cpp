// Timers, intervals, observables and their operators, runs bound to objects, and routines.
// Sections: timers and intervals · operators · runs bound to objects · routines.
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/rx/observable.h"
#include "engine/rx/routine.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

using testing::RunFrames;

// Runs frames until `fired` turns true; returns the 1-based number of the frame it turned in, or -1.
int FramesUntil(const bool& fired, float dt, int limit = 1000) {
  for (int i = 1; i <= limit; ++i) {
    RunFrames(1, dt);
    if (fired) return i;
  }
  return -1;
}

// Writes what the frame hooks see, so that tests can compare against the stage order.
class OrderProbe : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  std::function<void()> onFrame;
  void OnFrame() override {
    if (log) log->push_back("OnFrame");
    if (onFrame) onFrame();
  }
  void OnAfterFrame() override {
    if (log) log->push_back("OnAfterFrame");
  }
};

class RxTest : public testing::WorldTest {};

struct SecondsCase {
  double delay;
  float dt;
  int frame;  // the frame (counted from 1) in which it fires
};

TEST_F(RxTest, TimerFiresInTheFrameWhoseTimeReachesItsDelay) {
  // 50 frames of 0.02f add up to a hair under 1 s, and 102 frames of 1/60f to a hair under 1.7 s:
  // those timers must still fire on the frame that completes the delay.
  const SecondsCase cases[] = {
      {1.0, 1.f / 60, 60}, {0.5, 0.1f, 5},       {0.0, 1.f / 60, 1}, {1.0, 0.02f, 50},
      {0.25, 1.f / 30, 8}, {1.7, 1.f / 60, 102}, {2.0, 0.5f, 4},     {0.3, 1.f, 1},
  };
  for (const auto& c : cases) {
    testing::ResetWorld();
    bool fired = false;
    int count = 0;
    rx::Timer(c.delay).Subscribe([&] { fired = true, ++count; });
    EXPECT_EQ(FramesUntil(fired, c.dt), c.frame) << "delay " << c.delay << " dt " << c.dt;
    RunFrames(10, c.dt);
    EXPECT_EQ(count, 1) << "a timer fires once";
  }
}

TEST_F(RxTest, TimerStartedInsideAFrameCountsFromTheNextFrame) {
  // Started in OnFrame of frame 1: that frame's time does not count, so 1 s at 0.1 s is frame 11.
  bool fired = false;
  int frame = 0, startedIn = 0;
  auto& probe = scene().CreateGameObject("P").AddComponent<OrderProbe>();
  probe.onFrame = [&] {
    ++frame;
    if (frame == 1) {
      startedIn = frame;
      rx::Timer(1.0).Subscribe([&] { fired = true; });
    }
  };
  int firedAt = FramesUntil(fired, 0.1f);
  EXPECT_EQ(startedIn, 1);
  EXPECT_EQ(firedAt, 11);
}

TEST_F(RxTest, WorkStartedDuringAPassWaitsForTheNextPass) {
  std::vector<std::string> log;
  rx::Timer(0).Subscribe([&] {
    log.push_back("outer");
    rx::Timer(0).Subscribe([&] { log.push_back("inner timer"); });
    rx::EveryFrame().Subscribe([&](int64_t i) { log.push_back("every " + std::to_string(i)); });
  });
  RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
  RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "every 0", "inner timer"}));
}

TEST_F(RxTest, FrameTimerFiresOnTheNthRoutinesStage) {
  struct Case {
    int frames;
    int expected;
  } cases[] = {{1, 1}, {2, 2}, {5, 5}, {0, 1}, {-3, 1}};
  for (auto c : cases) {
    testing::ResetWorld();
    bool fired = false;
    rx::TimerFrames(c.frames).Subscribe([&] { fired = true; });
    EXPECT_EQ(FramesUntil(fired, 1.f / 60), c.expected) << c.frames;
  }
  // Started from OnFrame of frame 1, two frames means frame 1's own stage and frame 2's.
  testing::ResetWorld();
  bool fired = false;
  int frame = 0;
  auto& probe = scene().CreateGameObject("P").AddComponent<OrderProbe>();
  probe.onFrame = [&] {
    if (++frame == 1) rx::TimerFrames(2).Subscribe([&] { fired = true; });
  };
  EXPECT_EQ(FramesUntil(fired, 1.f / 60), 2);
}

TEST_F(RxTest, IntervalTicksOnPeriodWithoutDriftAndAtMostOncePerFrame) {
  std::vector<int> ticks;
  std::vector<int64_t> values;
  int frame = 0;
  rx::Interval(0.5).Subscribe([&](int64_t i) {
    ticks.push_back(frame);
    values.push_back(i);
  });
  for (frame = 1; frame <= 26; ++frame) RunFrames(1, 0.1f);
  EXPECT_EQ(ticks, (std::vector<int>{5, 10, 15, 20, 25}));
  EXPECT_EQ(values, (std::vector<int64_t>{0, 1, 2, 3, 4}));

  // A period shorter than the frame ticks once a frame, not in bursts.
  testing::ResetWorld();
  int fast = 0;
  rx::Interval(0.01).Subscribe([&] { ++fast; });
  RunFrames(60, 1.f / 60);
  EXPECT_EQ(fast, 60);

  // After a long hitch the missed ticks are dropped and the period restarts from the late tick.
  testing::ResetWorld();
  std::vector<int> late;
  rx::Interval(0.1).Subscribe([&] { late.push_back(frame); });
  frame = 1;
  RunFrames(1, 0.35f);
  for (frame = 2; frame <= 4; ++frame) RunFrames(1, 0.1f);
  EXPECT_EQ(late, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RxTest, TimersOfOneFrameFireInDueOrderThenStartOrder) {
  std::vector<std::string> order;
  rx::Timer(0.35).Subscribe([&] { order.push_back("c"); });
  rx::Timer(0.3).Subscribe([&] { order.push_back("a"); });
  rx::Timer(0.3).Subscribe([&] { order.push_back("b"); });
  RunFrames(1, 0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RxTest, ManyTimersEachFireOnTheirOwnFrame) {
  // Starts and disposes timers in a mixed order so that the heap holds stale entries, is rebuilt, and
  // still hands every live timer out on the frame its delay completes.
  constexpr int kCount = 2000;
  const float dt = 0.05f;
  std::vector<int> firedAt(kCount, -1), expected(kCount, -1);
  std::vector<Disposable> handles;
  int frame = 0;
  uint32_t seed = 12345;
  for (int i = 0; i < kCount; ++i) {
    seed = seed * 1664525u + 1013904223u;
    int frames = 1 + static_cast<int>(seed >> 24) % 200;  // due exactly on frame `frames`
    handles.push_back(rx::Timer(frames * 0.05).Subscribe([&, i] { firedAt[i] = frame; }));
    expected[i] = frames;
  }
  for (int i = 0; i < kCount; i += 3) {
    handles[i].Dispose();
    expected[i] = -1;
  }
  for (frame = 1; frame <= 210; ++frame) RunFrames(1, dt);
  EXPECT_EQ(firedAt, expected);
  EXPECT_EQ(rx::LiveSubscriptions(), 0u);
}

TEST_F(RxTest, IntervalsOfMixedPeriodsAndTimersStartedFromCallbacksKeepTheirFrames) {
  // Ticked intervals and newly started timers are merged back into the waiting set once per pass;
  // every run must still come out on its own frames, once each.
  constexpr int kIntervals = 300;
  const float dt = 0.05f;
  std::vector<std::vector<int>> ticks(kIntervals), echoes(kIntervals);
  std::vector<int> period(kIntervals);
  int frame = 0;
  for (int i = 0; i < kIntervals; ++i) {
    period[i] = 1 + (i * 7) % 13;  // in frames
    rx::Interval(period[i] * 0.05).Subscribe([&, i] {
      ticks[i].push_back(frame);
      // Each tick starts a one-shot echo two frames later.
      rx::Timer(0.1).Subscribe([&, i] { echoes[i].push_back(frame); });
    });
  }
  for (frame = 1; frame <= 60; ++frame) RunFrames(1, dt);
  for (int i = 0; i < kIntervals; ++i) {
    std::vector<int> expected, expectedEchoes;
    for (int f = period[i]; f <= 60; f += period[i]) {
      expected.push_back(f);
      if (f + 2 <= 60) expectedEchoes.push_back(f + 2);
    }
    ASSERT_EQ(ticks[i], expected) << "interval " << i << " of " << period[i] << " frames";
    ASSERT_EQ(echoes[i], expectedEchoes) << "echoes of interval " << i;
  }
}

TEST_F(RxTest, DisposingIsFinalAndHarmlessToRepeat) {
  int fired = 0, finals = 0;
  Disposable d = rx::Interval(0.1).Finally([&] { ++finals; }).Subscribe([&] { ++fired; });
  EXPECT_TRUE(d.IsActive());
  RunFrames(2, 0.1f);
  EXPECT_EQ(fired, 2);
  d.Dispose();
  Disposable copy = d;
  copy.Dispose();
  d.Dispose();
  EXPECT_FALSE(d.IsActive());
  RunFrames(5, 0.1f);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(finals, 1);

  Disposable empty;
  empty.Dispose();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.IsActive());

  // A handle whose run completed long ago, its slot reused by a newer run, must not end the new one.
  Disposable old = rx::Timer(0).Subscribe([] {});
  RunFrames(1);
  int newer = 0;
  rx::EveryFrame().Subscribe([&] { ++newer; });
  old.Dispose();
  RunFrames(3);
  EXPECT_EQ(newer, 3);
}

TEST_F(RxTest, TakeWhileCompletesAtTheFirstFailedTest) {
  std::vector<std::string> log;
  int n = 0;
  rx::EveryFrame()
      .TakeWhile([&] { return n < 3; })
      .Finally([&] { log.push_back("finally"); })
      .Subscribe([&](int64_t i) { log.push_back("next " + std::to_string(i)), ++n; }, [&] { log.push_back("completed"); });
  RunFrames(10);
  EXPECT_EQ(log, (std::vector<std::string>{"next 0", "next 1", "next 2", "completed", "finally"}));
}

TEST_F(RxTest, WhereSkipsEmissionsWithoutEndingTheRun) {
  std::vector<int64_t> seen;
  Disposable d = rx::EveryFrame().Where([](int64_t i) { return i % 2 == 0; }).Subscribe([&](int64_t i) { seen.push_back(i); });
  RunFrames(7);
  EXPECT_EQ(seen, (std::vector<int64_t>{0, 2, 4, 6}));
  EXPECT_TRUE(d.IsActive());

  // Operators apply in the order written: a Where before TakeWhile hides emissions from its test.
  std::vector<int64_t> taken;
  rx::EveryFrame().Where([](int64_t i) { return i != 1; }).TakeWhile([](int64_t i) { return i < 3; }).Subscribe([&](int64_t i) {
    taken.push_back(i);
  });
  RunFrames(6);
  EXPECT_EQ(taken, (std::vector<int64_t>{0, 2}));
}

TEST_F(RxTest, OperatorsLeaveTheDescriptionTheyAreCalledOnUnchanged) {
  int a = 0, b = 0;
  auto every = rx::EveryFrame();
  auto filtered = every.Where([] { return false; });
  every.Subscribe([&] { ++a; });
  filtered.Subscribe([&] { ++b; });
  RunFrames(3);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 0);
}

TEST_F(RxTest, FinallyRunsOnceOnEveryKindOfEnding) {
  int timerFinal = 0, disposedFinal = 0, completedCalls = 0, disposedCompleted = 0;
  rx::Timer(0.1).Finally([&] { ++timerFinal; }).Subscribe([] {}, [&] { ++completedCalls; });
  Disposable d = rx::EveryFrame().Finally([&] { ++disposedFinal; }).Subscribe([] {}, [&] { ++disposedCompleted; });
  RunFrames(3, 0.1f);
  d.Dispose();
  RunFrames(3, 0.1f);
  EXPECT_EQ(timerFinal, 1);
  EXPECT_EQ(completedCalls, 1);
  EXPECT_EQ(disposedFinal, 1);
  EXPECT_EQ(disposedCompleted, 0) << "disposal is not completion";
}

TEST_F(RxTest, TakeUntilDisableEndsWithTheObjectOrItsParent) {
  GameObject& parent = scene().CreateGameObject("Parent");
  GameObject& child = scene().CreateGameObject("Child", &parent.transform());
  int ticks = 0, completed = 0, finals = 0;
  Disposable d =
      rx::EveryFrame().TakeUntilDisable(&child).Finally([&] { ++finals; }).Subscribe([&] { ++ticks; }, [&] { ++completed; });
  RunFrames(2);
  parent.SetActive(false);
  EXPECT_FALSE(d.IsActive());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(finals, 1);
  parent.SetActive(true);  // coming back does not restart it
  RunFrames(3);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(finals, 1);
}

TEST_F(RxTest, TakeUntilDisableEndsWhenTheObjectIsDestroyed) {
  GameObject& g = scene().CreateGameObject("G");
  auto& probe = g.AddComponent<OrderProbe>();
  int fired = 0, finals = 0;
  rx::Interval(0.1).TakeUntilDisable(&probe).Finally([&] { ++finals; }).Subscribe([&] { ++fired; });
  RunFrames(1, 0.1f);
  scene().Destroy(&g);  // takes effect at the end of the next frame, after its timers ran
  RunFrames(5, 0.1f);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(finals, 1);
}

TEST_F(RxTest, TakeUntilDisableOnAnInactiveOrMissingObjectCompletesAtOnce) {
  GameObject& g = scene().CreateGameObject("G");
  g.SetActive(false);
  int fired = 0, completed = 0;
  Disposable d = rx::EveryFrame().TakeUntilDisable(&g).Subscribe([&] { ++fired; }, [&] { ++completed; });
  EXPECT_FALSE(d.IsActive());
  EXPECT_EQ(completed, 1);
  {
    LogCapture capture;
    Disposable n = rx::EveryFrame().TakeUntilDisable(static_cast<GameObject*>(nullptr)).Subscribe([&] { ++fired; });
    EXPECT_FALSE(n.IsActive());
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
  }
  RunFrames(3);
  EXPECT_EQ(fired, 0);
}

TEST_F(RxTest, WorkBoundWhileItsObjectGoesInactiveEndsWithIt) {
  // The object still reads as active while its runs end; what their final steps start on it must not
  // outlive the deactivation.
  GameObject& g = scene().CreateGameObject("Ship");
  int watches = 0, ticksOfSecond = 0, secondCompleted = 0;
  rx::EveryFrame()
      .TakeUntilDisable(&g)
      .Finally([&] {
        ++watches;
        rx::EveryFrame().TakeUntilDisable(&g).Subscribe([&] { ++ticksOfSecond; }, [&] { ++secondCompleted; });
      })
      .Subscribe();
  g.SetActive(false);
  RunFrames(3);
  EXPECT_EQ(watches, 1);
  EXPECT_EQ(ticksOfSecond, 0);
  EXPECT_EQ(secondCompleted, 1);
  EXPECT_EQ(rx::LiveSubscriptions(), 0u);
}

TEST_F(RxTest, DisablingOnlyTheComponentKeepsTheRunGoing) {
  auto& probe = scene().CreateGameObject("G").AddComponent<OrderProbe>();
  int ticks = 0;
  rx::EveryFrame().TakeUntilDisable(&probe).Subscribe([&] { ++ticks; });
  probe.SetEnabled(false);
  RunFrames(3);
  EXPECT_EQ(ticks, 3);
}

TEST_F(RxTest, ARunOfADestroyedComponentEndsSilently) {
  GameObject& g = scene().CreateGameObject("G");
  auto& probe = g.AddComponent<OrderProbe>();
  int ticks = 0, finals = 0;
  rx::EveryFrame().TakeUntilDisable(&probe).Finally([&] { ++finals; }).Subscribe([&] { ++ticks; });
  RunFrames(1);
  scene().DestroyImmediate(&probe);
  RunFrames(3);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(finals, 0);
  EXPECT_EQ(rx::LiveSubscriptions(), 0u);
}

TEST_F(RxTest, AddToDisposesOnDestroyButNotOnDeactivation) {
  GameObject& g = scene().CreateGameObject("G");
  int ticks = 0, finals = 0, completed = 0;
  Disposable d = rx::EveryFrame().Finally([&] { ++finals; }).Subscribe([&] { ++ticks; }, [&] { ++completed; });
  d.AddTo(&g);
  g.SetActive(false);
  RunFrames(2);
  EXPECT_EQ(ticks, 2);
  scene().DestroyImmediate(&g);
  EXPECT_FALSE(d.IsActive());
  EXPECT_EQ(finals, 1);
  EXPECT_EQ(completed, 0);
  RunFrames(2);
  EXPECT_EQ(ticks, 2);

  // Added to an object that is already gone: disposed at once.
  int late = 0;
  rx::EveryFrame().Subscribe([&] { ++late; }).AddTo(static_cast<GameObject*>(nullptr));
  RunFrames(2);
  EXPECT_EQ(late, 0);
}

TEST_F(RxTest, ARunMayEndItselfFromItsOwnCallbacks) {
  // Disposing its own handle from the emission.
  int ticks = 0, finals = 0;
  Disposable self;
  self = rx::EveryFrame().Finally([&] { ++finals; }).Subscribe([&] {
    ++ticks;
    self.Dispose();
    self.Dispose();
  });
  RunFrames(3);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(finals, 1);

  // A filter whose body deactivates the bound object: nothing is passed on, the run completes.
  GameObject& g = scene().CreateGameObject("Shark");
  int passed = 0, completed = 0;
  rx::EveryFrame()
      .TakeUntilDisable(&g)
      .Where([&](int64_t i) {
        if (i == 2) g.SetActive(false);
        return true;
      })
      .Subscribe([&] { ++passed; }, [&] { ++completed; });
  RunFrames(5);
  EXPECT_EQ(passed, 2);
  EXPECT_EQ(completed, 1);

  // A final step that deactivates the bound object (a pooled object sent back) does not end it twice.
  GameObject& w = scene().CreateGameObject("Wave");
  int waveFinals = 0;
  rx::EveryFrame()
      .TakeUntilDisable(&w)
      .TakeWhile([](int64_t i) { return i < 1; })
      .Finally([&] {
        ++waveFinals;
        w.SetActive(false);
      })
      .Subscribe();
  RunFrames(3);
  EXPECT_EQ(waveFinals, 1);
  EXPECT_EQ(rx::LiveSubscriptions(), 0u);
}

TEST_F(RxTest, StagesRunInFrameOrder) {
  std::vector<std::string> log;
  auto& probe = scene().CreateGameObject("P").AddComponent<OrderProbe>();
  probe.log = &log;
  rx::EveryAfterFrame().Subscribe([&] { log.push_back("EveryAfterFrame"); });
  rx::EveryFrame().Subscribe([&] { log.push_back("EveryFrame"); });
  rx::Timer(0).Subscribe([&] { log.push_back("Timer"); });
  RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"OnFrame", "EveryFrame", "Timer", "OnAfterFrame", "EveryAfterFrame"}));
}

TEST_F(RxTest, CompositeDisposesWhatItHolds) {
  int a = 0, b = 0, c = 0;
  CompositeDisposable bag;
  rx::EveryFrame().Subscribe([&] { ++a; }).AddTo(bag);
  bag.Add(rx::EveryFrame().Subscribe([&] { ++b; }));
  EXPECT_EQ(bag.Count(), 2u);
  RunFrames(1);
  bag.Clear();
  EXPECT_EQ(bag.Count(), 0u);
  bag.Add(rx::EveryFrame().Subscribe([&] { ++c; }));  // still open after Clear
  RunFrames(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);

  bag.Dispose();
  EXPECT_TRUE(bag.IsDisposed());
  int late = 0;
  {
    LogCapture capture;
    bag.Add(rx::EveryFrame().Subscribe([&] { ++late; }));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  }
  RunFrames(2);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(late, 0);
}

TEST_F(RxTest, ACompositeThatGoesAwayEndsItsRunsWithoutTheirFinalSteps) {
  int ticks = 0, finals = 0;
  {
    CompositeDisposable bag;
    bag.Add(rx::EveryFrame().Finally([&] { ++finals; }).Subscribe([&] { ++ticks; }));
    RunFrames(1);
  }
  RunFrames(2);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(finals, 0);
}

TEST_F(RxTest, ResetForgetsEverythingSilently) {
  int fired = 0;
  rx::Timer(0.1).Finally([&] { ++fired; }).Subscribe([&] { ++fired; });
  rx::EveryFrame().Subscribe([&] { ++fired; });
  rx::Reset();
  EXPECT_EQ(rx::LiveSubscriptions(), 0u);
  RunFrames(10, 0.1f);
  EXPECT_EQ(fired, 0);
}

// ---- routines ------------------------------------------------------------------------------------

// A component to run routines on; `frame` counts its OnFrame calls, so a routine can say in which frame
// it resumed.
class Sailor : public Component {
 public:
  int frame = 0;
  std::vector<std::string>* log = nullptr;
  std::function<void()> onFrame;  // runs after the count went up
  void OnFrame() override {
    ++frame;
    if (log) log->push_back("OnFrame");
    if (onFrame) onFrame();
  }
};

// Counts how many of its kind are alive: a routine's locals must be destroyed when it ends.
struct Local {
  static inline int alive = 0;
  Local() { ++alive; }
  ~Local() { --alive; }
  Local(const Local&) = delete;
};

class RoutineTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Local::alive = 0;
  }
  Sailor& MakeSailor(const char* name = "Ship", Transform* parent = nullptr) {
    return scene().CreateGameObject(name, parent).AddComponent<Sailor>();
  }
};

enum class WaitKind { NextFrame, Seconds, Until };

struct WaitCase {
  const char* name;
  WaitKind kind;
  double seconds;  // Seconds: the wait; Until: the test holds from this much frame time on
  float dt;
  int resumesIn;  // the frame (counted from 1, the first frame after the start) it resumes in
};

Routine WaitOnce(Sailor* s, WaitCase c, std::vector<int>* steps) {
  steps->push_back(s->frame);
  switch (c.kind) {
    case WaitKind::NextFrame: co_await NextFrame{}; break;
    case WaitKind::Seconds: co_await Seconds{c.seconds}; break;
    case WaitKind::Until: co_await WaitUntil{[c] { return Time::Now() >= c.seconds - 1e-6; }}; break;
  }
  steps->push_back(s->frame);
}

TEST_F(RoutineTest, EachWaitResumesInTheFrameItPromises) {
  const WaitCase cases[] = {
      {"next frame", WaitKind::NextFrame, 0, 1.f / 60, 1},
      {"zero seconds", WaitKind::Seconds, 0, 1.f / 60, 1},
      {"one second at 60 fps", WaitKind::Seconds, 1.0, 1.f / 60, 60},
      {"one second at 50 fps", WaitKind::Seconds, 1.0, 0.02f, 50},
      {"1.5 s in 0.5 s frames", WaitKind::Seconds, 1.5, 0.5f, 3},
      {"less than a frame", WaitKind::Seconds, 0.01, 0.1f, 1},
      {"negative seconds", WaitKind::Seconds, -2, 0.1f, 1},
      {"until already true", WaitKind::Until, 0, 0.1f, 0},
      {"until true after 0.5 s", WaitKind::Until, 0.5, 0.1f, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetWorld();
    Sailor& s = MakeSailor();
    std::vector<int> steps;
    RoutineHandle h = StartRoutine(&s, WaitOnce(&s, c, &steps));
    ASSERT_EQ(steps.size(), c.resumesIn == 0 ? 2u : 1u) << "the body runs at once up to its first wait";
    for (int f = 1; f <= c.resumesIn + 5 && steps.size() < 2; ++f) RunFrames(1, c.dt);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1], c.resumesIn);
    EXPECT_FALSE(h.IsActive()) << "a routine whose body returned has ended";
  }
}

// Started from inside a frame (the way the game starts them, from hooks), a wait counts from the frame
// after: the frame it was started in is already under way.
TEST_F(RoutineTest, StartedFromAHookAWaitCountsFromTheNextFrame) {
  struct Case {
    const char* name;
    WaitKind kind;
    double seconds;
    int resumesIn;  // frame number as OnFrame counts it; started in frame 1
  } cases[] = {
      {"next frame", WaitKind::NextFrame, 0, 2},
      {"zero seconds", WaitKind::Seconds, 0, 1},
      {"0.3 s", WaitKind::Seconds, 0.3, 4},
      {"until true at once", WaitKind::Until, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetWorld();
    Sailor& s = MakeSailor();
    std::vector<int> steps;
    s.onFrame = [&] {
      if (s.frame == 1) (void)StartRoutine(&s, WaitOnce(&s, {c.name, c.kind, c.seconds, 0.1f, 0}, &steps));
    };
    RunFrames(8, 0.1f);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], 1);
    EXPECT_EQ(steps[1], c.resumesIn);
  }
}

// The rocking of the ship: +n over n frames, -(n + n/2) over as many, +n/2 back, one degree a frame.
Routine Rock(Sailor* s, int incline, std::vector<int>* tilt) {
  int angle = 0;
  for (int i = 0; i < incline; ++i) tilt->push_back(++angle), co_await NextFrame{};
  for (int i = 0; i < incline + incline / 2; ++i) tilt->push_back(--angle), co_await NextFrame{};
  for (int i = 0; i < incline / 2; ++i) tilt->push_back(++angle), co_await NextFrame{};
  (void)s;
}

TEST_F(RoutineTest, OneStepPerFrameUntilTheBodyReturns) {
  Sailor& s = MakeSailor();
  std::vector<int> tilt;
  RoutineHandle h = StartRoutine(&s, Rock(&s, 10, &tilt));
  EXPECT_EQ(tilt.size(), 1u);
  RunFrames(29);
  ASSERT_EQ(tilt.size(), 30u);
  EXPECT_EQ(tilt[9], 10);
  EXPECT_EQ(tilt[24], -5);
  EXPECT_EQ(tilt.back(), 0);
  EXPECT_TRUE(h.IsActive()) << "it still waits after its last step";
  RunFrames(1);
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(RunningRoutines(), 0u);
}

Routine NoWaits(std::vector<std::string>* log) {
  log->push_back("ran");
  co_return;
}

TEST_F(RoutineTest, ARoutineWithoutWaitsEndsInsideTheStart) {
  Sailor& s = MakeSailor();
  std::vector<std::string> log;
  RoutineHandle h = StartRoutine(&s, NoWaits(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"ran"}));
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(RunningRoutines(), 0u);
  h.Dispose();  // harmless
}

Routine Forever(int* steps) {
  Local guard;
  for (;;) {
    ++*steps;
    co_await NextFrame{};
  }
}

enum class Ending { DeactivateObject, DeactivateParent, DestroyObject, DestroyObjectImmediately, DestroyComponent, Stop };

TEST_F(RoutineTest, EndsWithItsObjectAndIsNeverResumedAfter) {
  struct Case {
    const char* name;
    Ending ending;
    bool localsGoAtOnce;  // else at the next Routines stage
    int steps;            // steps taken in all: 1 at the start, one per frame until the end
  } cases[] = {
      {"object deactivated", Ending::DeactivateObject, true, 3},
      {"parent deactivated", Ending::DeactivateParent, true, 3},
      {"object destroyed (end of frame)", Ending::DestroyObject, true, 4},
      {"object destroyed now", Ending::DestroyObjectImmediately, true, 3},
      {"component destroyed alone", Ending::DestroyComponent, false, 3},
      {"stopped by its handle", Ending::Stop, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetWorld();
    GameObject& fleet = scene().CreateGameObject("Fleet");
    Sailor& s = MakeSailor("Ship", &fleet.transform());
    GameObject& ship = s.gameObject();
    Ref<GameObject> shipRef(&ship);
    int steps = 0;
    RoutineHandle h = StartRoutine(&s, Forever(&steps));
    RunFrames(2);
    ASSERT_EQ(Local::alive, 1);
    switch (c.ending) {
      case Ending::DeactivateObject: ship.SetActive(false); break;
      case Ending::DeactivateParent: fleet.SetActive(false); break;
      case Ending::DestroyObject:
        scene().Destroy(&ship);
        RunFrames(1);
        break;
      case Ending::DestroyObjectImmediately: scene().DestroyImmediate(&ship); break;
      case Ending::DestroyComponent: scene().DestroyImmediate(&s); break;
      case Ending::Stop: h.Dispose(); break;
    }
    EXPECT_EQ(Local::alive, c.localsGoAtOnce ? 0 : 1) << "its frame goes when it ends";
    if (shipRef) shipRef->SetActive(true);
    fleet.SetActive(true);  // coming back does not resume it
    RunFrames(3);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(Local::alive, 0);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(RunningRoutines(), 0u);
    h.Dispose();
    StopRoutine(h);  // stopping an ended routine is harmless
  }
}

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsItRunning) {
  Sailor& s = MakeSailor();
  int steps = 0;
  RoutineHandle h = StartRoutine(&s, Forever(&steps));
  s.SetEnabled(false);
  RunFrames(3);
  EXPECT_EQ(steps, 4);
  EXPECT_TRUE(h.IsActive());
}

Routine StopsItself(RoutineHandle* self, std::vector<std::string>* log) {
  Local guard;
  log->push_back("first");
  co_await NextFrame{};
  log->push_back("second");
  self->Dispose();
  log->push_back("rest of the step");
  co_await NextFrame{};
  log->push_back("never");
}

TEST_F(RoutineTest, StoppedFromItsOwnBodyItFinishesTheStepAndGoesAtItsNextWait) {
  Sailor& s = MakeSailor();
  std::vector<std::string> log;
  RoutineHandle self;
  self = StartRoutine(&s, StopsItself(&self, &log));
  RunFrames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "rest of the step"}));
  EXPECT_EQ(Local::alive, 0);
  EXPECT_EQ(RunningRoutines(), 0u);
}

Routine DeactivatesItsObject(Sailor* s, std::vector<std::string>* log) {
  Local guard;
  co_await NextFrame{};
  log->push_back("deactivating");
  s->gameObject().SetActive(false);
  log->push_back("still in the step");
  co_await NextFrame{};
  log->push_back("never");
}

TEST_F(RoutineTest, ABodyThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  // The pooled-object pattern: the routine sends its own object back.
  Sailor& s = MakeSailor();
  std::vector<std::string> log;
  RoutineHandle h = StartRoutine(&s, DeactivatesItsObject(&s, &log));
  RunFrames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"deactivating", "still in the step"}));
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(Local::alive, 0);
}

TEST_F(RoutineTest, StopAllRoutinesStopsOnlyThatComponentsRoutines) {
  Sailor& a = MakeSailor("A");
  auto& b = a.gameObject().AddComponent<Sailor>();
  int stepsA1 = 0, stepsA2 = 0, stepsB = 0;
  (void)StartRoutine(&a, Forever(&stepsA1));
  (void)StartRoutine(&a, Forever(&stepsA2));
  (void)StartRoutine(&b, Forever(&stepsB));
  StopAllRoutines(&a);
  RunFrames(2);
  EXPECT_EQ(stepsA1, 1);
  EXPECT_EQ(stepsA2, 1);
  EXPECT_EQ(stepsB, 3);
  EXPECT_EQ(RunningRoutines(), 1u);
}

TEST_F(RoutineTest, RoutinesResumeInStartOrderBeforeTheFrameStreams) {
  std::vector<std::string> log;
  Sailor& s = MakeSailor();
  s.log = &log;
  auto step = [](std::vector<std::string>* out, std::string name) -> Routine {
    co_await NextFrame{};
    out->push_back(name);
  };
  rx::EveryFrame().Subscribe([&] { log.push_back("EveryFrame"); });
  rx::Timer(0).Subscribe([&] { log.push_back("Timer"); });
  (void)StartRoutine(&s, step(&log, "first routine"));
  (void)StartRoutine(&s, step(&log, "second routine"));
  RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"OnFrame", "first routine", "second routine", "EveryFrame", "Timer"}));
}

Routine StartsAnother(Sailor* s, std::vector<std::string>* log) {
  co_await NextFrame{};
  log->push_back("outer");
  auto inner = [](std::vector<std::string>* out) -> Routine {
    out->push_back("inner start");
    co_await NextFrame{};
    out->push_back("inner resumed");
  };
  (void)StartRoutine(s, inner(log));
}

TEST_F(RoutineTest, ARoutineStartedDuringThePassWaitsForTheNextOne) {
  Sailor& s = MakeSailor();
  std::vector<std::string> log;
  (void)StartRoutine(&s, StartsAnother(&s, &log));
  RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner start"}));
  RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner start", "inner resumed"}));
}

TEST_F(RoutineTest, StartingOnAnInactiveOrMissingOwnerRunsNothing) {
  Sailor& s = MakeSailor();
  s.gameObject().SetActive(false);
  std::vector<std::string> log;
  LogCapture capture;
  RoutineHandle h = StartRoutine(&s, NoWaits(&log));
  RoutineHandle n = StartRoutine(nullptr, NoWaits(&log));
  EXPECT_TRUE(h.IsEmpty());
  EXPECT_TRUE(n.IsEmpty());
  EXPECT_TRUE(log.empty()) << "the body never runs";
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

Routine Throws(int* steps) {
  Local guard;
  ++*steps;
  co_await NextFrame{};
  ++*steps;
  throw std::runtime_error("the hold has no deck");
}

TEST_F(RoutineTest, AnExceptionFromABodyIsLoggedAndEndsOnlyThatRoutine) {
  Sailor& s = MakeSailor();
  int thrower = 0, other = 0;
  LogCapture capture;
  RoutineHandle h = StartRoutine(&s, Throws(&thrower));
  (void)StartRoutine(&s, Forever(&other));
  RunFrames(3);
  EXPECT_EQ(thrower, 2);
  EXPECT_EQ(other, 4);
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
  EXPECT_TRUE(capture.Contains("the hold has no deck"));
  EXPECT_EQ(Local::alive, 1) << "only the other routine's local is left";
}

TEST_F(RoutineTest, ARoutineNeverStartedIsDestroyedUnrun) {
  int steps = 0;
  { Routine r = Forever(&steps); }
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(Local::alive, 0);
}

}  // namespace
}  // namespace engine
