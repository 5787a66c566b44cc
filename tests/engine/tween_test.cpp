// Tweens: what each kind moves, when, how they end, and keeping and restarting them.
// Sections: what each kind moves · timing · endings · keep after completion, restart.
#include "engine/core/component.h"
#include "engine/core/time.h"
#include "engine/rx/observable.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

using testing::RunFrames;

// This tolerance covers values reached through summed float frame times. Where a tween must store
// the given end value itself, the tests compare with EXPECT_EQ instead.
constexpr float kEps = 1e-4f;

void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, kEps) << what;
  EXPECT_NEAR(actual.y, expected.y, kEps) << what;
  EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

class TweenTest : public testing::WorldTest {
 protected:
  // A ship under a parent that is moved and turned, so that world and local values differ.
  Transform& MakeShip() {
    // Both yaws add up: the ship has local yaw 20 under a dock at yaw 90, so its world yaw is 110.
    // A tween that mixed up world and local values would miss its end here.
    GameObject& dock = scene().CreateGameObject("Dock");
    dock.transform().SetPosition({10, 5, 0});
    dock.transform().SetEulerAngles({0, 90, 0});
    GameObject& ship = scene().CreateGameObject("Ship", &dock.transform());
    ship.transform().SetLocalPosition({1, 2, 3});
    ship.transform().SetLocalEulerAngles({0, 20, 0});
    return ship.transform();
  }
  RectTransform& MakeRect() {
    // The object is built by hand because its transform has to be a RectTransform from the start,
    // which is also what makes the static_cast below valid.
    GameObject& g = scene().Adopt(std::make_unique<GameObject>("Flare", std::make_unique<RectTransform>()));
    auto& rt = static_cast<RectTransform&>(g.transform());
    // Other tests rely on these numbers: y 40 must survive a tween of x, and x -300 is the start
    // of the flare sweep.
    rt.SetAnchoredPosition({-300, 40});
    return rt;
  }
};

// ---- what each kind moves --------------------------------------------------------------------------

struct KindCase {
  // This is more than a label: a name that contains "Rotate" makes the loop check the halfway
  // point by angle instead of by average.
  const char* name;
  std::function<Tween(Transform&, RectTransform&)> start;
  // The value the tween drives, and the rest of the pose that it must leave alone.
  std::function<Vec3(Transform&, RectTransform&)> value;
  std::function<Vec3(Transform&, RectTransform&)> untouched;
  // The end is given in the form that `value` returns: a position, a single coordinate packed into
  // x with zeros behind it, or the direction a turned transform faces.
  Vec3 end;
};

// Each case gets a new world and a one second tween, run as two halves of five 0.1 s frames. The
// driven value and the rest of the pose are checked after each half, so a disturbance that
// corrects itself by the end is still caught.
TEST_F(TweenTest, EachKindMovesItsOwnValueAndLandsExactlyOnTheEnd) {
  auto world = [](Transform& t, RectTransform&) { return t.Position(); };
  auto local = [](Transform& t, RectTransform&) { return t.LocalPosition(); };
  auto forward = [](Transform& t, RectTransform&) { return t.Forward(); };
  // Rotations are compared by the direction they turn +z to, because a quaternion and its negative
  // are the same rotation and would not compare equal by component.
  auto localForward = [](Transform& t, RectTransform&) { return t.LocalRotation() * Vec3(0, 0, 1); };
  auto rotation = [](Transform& t, RectTransform&) { return t.Forward(); };
  auto position = [](Transform& t, RectTransform&) { return t.Position(); };
  auto anchored = [](Transform&, RectTransform& r) { return Vec3(r.AnchoredPosition().x, 0, 0); };
  auto anchoredY = [](Transform&, RectTransform& r) { return Vec3(r.AnchoredPosition().y, 0, 0); };
  const KindCase cases[] = {
      {"Move",
       [](Transform& t, RectTransform&) {
         return Tween::Move(t, {4, 3, 2}, 1.f);
       },
       world,
       rotation,
       {4, 3, 2}},
      {"LocalMove",
       [](Transform& t, RectTransform&) {
         return Tween::LocalMove(t, {-1, 0, 6}, 1.f);
       },
       local,
       rotation,
       {-1, 0, 6}},
      {"MoveY",
       [](Transform& t, RectTransform&) { return Tween::MoveY(t, -10.f, 1.f); },
       [](Transform& t, RectTransform&) { return Vec3(t.Position().y, 0, 0); },
       [](Transform& t, RectTransform&) { return Vec3(t.Position().x, t.Position().z, t.Forward().x); },
       {-10, 0, 0}},
      {"LocalMoveY",
       [](Transform& t, RectTransform&) { return Tween::LocalMoveY(t, 7.f, 1.f); },
       [](Transform& t, RectTransform&) { return Vec3(t.LocalPosition().y, 0, 0); },
       [](Transform& t, RectTransform&) { return Vec3(t.LocalPosition().x, t.LocalPosition().z, t.Forward().x); },
       {7, 0, 0}},
      {"Rotate",
       [](Transform& t, RectTransform&) {
         return Tween::Rotate(t, {80, 0, 0}, 1.f);
       },
       forward, position, EulerToQuat({80, 0, 0}) * Vec3(0, 0, 1)},
      {"LocalRotate",
       [](Transform& t, RectTransform&) {
         // From local yaw 20 to -60 is a turn of 80 degrees, so halfway the ship is at yaw -20, 40
         // degrees from both ends.
         return Tween::LocalRotate(t, {0, -60, 0}, 1.f);
       },
       localForward, position, EulerToQuat({0, -60, 0}) * Vec3(0, 0, 1)},
      {"AnchorPosX",
       [](Transform&, RectTransform& r) { return Tween::AnchorPosX(r, 250.f, 1.f); },
       anchored,
       anchoredY,
       {250, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetWorld();
    Transform& ship = MakeShip();
    RectTransform& rect = MakeRect();
    // Both values are read before the tween exists, so they also show whether merely creating it
    // writes to the target.
    Vec3 from = c.value(ship, rect);
    Vec3 still = c.untouched(ship, rect);
    int completed = 0;
    // Linear has to be asked for, since the default easing would already be three quarters of the
    // way at half time.
    Tween tw = c.start(ship, rect).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    EXPECT_EQ(tw.Duration(), 1.f);
    ExpectNear(c.value(ship, rect), from, "nothing moves before the first frame");

    RunFrames(5, 0.1f);
    Vec3 half = c.value(ship, rect);
    // The average of two unit directions is not itself a unit direction, so a turn cannot use the
    // midpoint formula of the other kinds.
    if (std::string(c.name).find("Rotate") != std::string::npos) {
      // Halfway along the turn: the same angle from the start and from the end.
      float toStart = glm::degrees(std::acos(glm::clamp(glm::dot(half, from), -1.f, 1.f)));
      // The clamp keeps acos within its domain: rounding can push the dot product of two unit
      // vectors slightly past 1, and acos would then return NaN.
      float toEnd = glm::degrees(std::acos(glm::clamp(glm::dot(half, c.end), -1.f, 1.f)));
      EXPECT_NEAR(toStart, toEnd, 0.05f);
      // Two equal angles would also come out of a turn that goes nowhere, 0 and 0, so this asks
      // for real movement.
      EXPECT_GT(toStart, 1.f);
    } else {
      // For LocalMove, the start (1, 2, 3) and the end (-1, 0, 6) give (0, 1, 4.5).
      ExpectNear(half, (from + c.end) * 0.5f, "halfway at half time with linear easing");
    }
    ExpectNear(c.untouched(ship, rect), still, "the rest of the pose stays");
    EXPECT_EQ(completed, 0);

    RunFrames(5, 0.1f);
    ExpectNear(c.value(ship, rect), c.end, "lands on the end");
    ExpectNear(c.untouched(ship, rect), still, "the rest of the pose stays");
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tw.IsActive()) << "removed once finished";
  }
}

// The comparison is exact on purpose. Computing the last step as start + (end - start) may round
// away from the number the caller gave, so the end has to be written directly. At 60 frames a
// second, 0.7 s takes 42 frames, which leaves 18 to spare.
TEST_F(TweenTest, LocalEndsAreWrittenAsGiven) {
  Transform& ship = MakeShip();
  RectTransform& rect = MakeRect();
  (void)Tween::LocalMove(ship, {0.1f, 0.2f, 0.3f}, 0.7f);
  (void)Tween::AnchorPosX(rect, 123.456f, 0.7f);
  RunFrames(60, 1.f / 60);
  EXPECT_EQ(ship.LocalPosition(), Vec3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(rect.AnchoredPosition(), Vec2(123.456f, 40));
}

TEST_F(TweenTest, RotationTakesTheShortWayRound) {
  Transform& t = scene().CreateGameObject("Camera").transform();
  t.SetEulerAngles({0, 350, 0});
  (void)Tween::Rotate(t, {0, 10, 0}, 1.f).SetEase(Ease::Linear);
  RunFrames(5, 0.1f);
  Vec3 f = t.Forward();
  EXPECT_NEAR(f.x, 0.f, 1e-3f) << "through yaw 0, not 180";
  // This check decides the direction. Halfway, x is about 0 both at yaw 0 and at yaw 180, but z is
  // 1 on the short way and -1 on the long one.
  EXPECT_GT(f.z, 0.99f);
}

// ---- timing ----------------------------------------------------------------------------------------

struct TimingCase {
  float duration, delay, dt;
  int frame;  // the frame (from 1) in which it lands and calls back
};

// A tween lands in the first frame whose summed time reaches delay plus duration. With 0.25 s and
// steps of 0.1 s the sums are 0.1, 0.2 and 0.3, so it lands in frame 3. A zero duration still
// needs one frame, and a step longer than the whole tween lands on the end without passing it.
TEST_F(TweenTest, FinishesInTheFrameThatCompletesItsDurationAndCallsBackOnce) {
  const TimingCase cases[] = {
      {1.f, 0, 1.f / 60, 60}, {1.f, 0, 0.02f, 50}, {0.4f, 0, 1.f / 60, 24}, {1.7f, 0, 1.f / 60, 102},
      {0.f, 0, 1.f / 60, 1},  {0.25f, 0, 0.1f, 3}, {0.5f, 0.5f, 0.1f, 10},  {0.2f, 0, 1.f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "duration " << c.duration << " delay " << c.delay << " dt " << c.dt);
    testing::ResetWorld();
    Transform& t = scene().CreateGameObject("Coin").transform();
    int completed = 0, landedIn = -1;
    (void)Tween::MoveY(t, 3.f, c.duration).SetDelay(c.delay).OnComplete([&] { ++completed; });
    // Ten frames beyond the expected one give a late landing or a second callback the chance to
    // show up.
    for (int f = 1; f <= c.frame + 10; ++f) {
      RunFrames(1, c.dt);
      if (completed && landedIn < 0) landedIn = f;
    }
    EXPECT_EQ(landedIn, c.frame);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t.Position().y, 3.f);
  }
}

TEST_F(TweenTest, EasingShapesTheProgress) {
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},     {Ease::Linear, 0.5f, 0.5f},    {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.25f, 0.4375f},  {Ease::InQuad, 0.5f, 0.25f},   {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InOutSine, 0.5f, 0.5f}, {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::OutCubic, 0.5f, 0.875f},   {Ease::Linear, -1.f, 0.f},     {Ease::OutQuad, 2.f, 1.f},
  };
  // The table includes progress outside 0 to 1, which is clamped: -1 gives 0 and 2 gives 1. For
  // OutQuad, 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
  for (auto c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic, Ease::InOutSine, Ease::OutBack}) {
    // Both ends must be exact for each easing, OutBack included, or a tween would start with a
    // jump or stop beside its end.
    EXPECT_EQ(EaseValue(e, 0.f), 0.f);
    EXPECT_EQ(EaseValue(e, 1.f), 1.f);
  }
  EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.f) << "overshoots on the way";

  // A tween that is not told otherwise eases out: three quarters of the way at half time.
  Transform& t = scene().CreateGameObject("Box").transform();
  (void)Tween::Move(t, {8, 0, 0}, 1.f);
  RunFrames(5, 0.1f);
  // OutQuad at 0.5 is 0.75, and 0.75 of 8 is 6.
  EXPECT_NEAR(t.Position().x, 6.f, kEps);
}

// Tweens run after the routines stage and before OnAfterFrame, from the frame after they were made in;
// the start value is taken when they first move.
class Watcher : public Component {
 public:
  // Set this before the first frame runs, because OnAfterFrame reads through it without a check.
  Transform* target = nullptr;
  std::vector<float> afterFrame;
  std::function<void()> onFrame;
  void OnFrame() override {
    if (onFrame) onFrame();
  }
  void OnAfterFrame() override { afterFrame.push_back(target->Position().x); }
};

TEST_F(TweenTest, MadeInsideAFrameItMovesFromTheNextFrameInTheTweensStage) {
  Transform& t = scene().CreateGameObject("Box").transform();
  auto& w = scene().CreateGameObject("Watcher").AddComponent<Watcher>();
  w.target = &t;
  std::vector<float> routines;
  // This samples the box in the routines stage, before the tweens move it, while the watcher
  // samples it after they have.
  rx::EveryFrame().Subscribe([&] { routines.push_back(t.Position().x); });
  int frame = 0;
  w.onFrame = [&] {
    // The tween is created while the box is at 0 and the box is then put at 2. From frame 2 it
    // covers 2 to 4 in four steps of 0.5; a start value taken at creation would give steps of 1
    // from 0.
    if (++frame == 1) (void)Tween::Move(t, {4, 0, 0}, 0.4f).SetEase(Ease::Linear);
    if (frame == 1) t.SetPosition({2, 0, 0});  // moved after the tween was made: the tween starts here
  };
  RunFrames(5, 0.1f);
  // The routines stage sees last frame's step, OnAfterFrame this frame's.
  const std::vector<float> before = {2, 2, 2.5f, 3, 3.5f}, after = {2, 2.5f, 3, 3.5f, 4};
  // The sizes are asserted first because the loop below indexes both vectors by the expected
  // count.
  ASSERT_EQ(routines.size(), before.size());
  ASSERT_EQ(w.afterFrame.size(), after.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(routines[i], before[i], kEps) << "frame " << i + 1;
    EXPECT_NEAR(w.afterFrame[i], after[i], kEps) << "frame " << i + 1;
  }
}

TEST_F(TweenTest, TheStartValueIsTakenWhenTheDelayHasPassed) {
  Transform& t = scene().CreateGameObject("Box").transform();
  (void)Tween::MoveY(t, 10.f, 0.2f).SetDelay(0.3f).SetEase(Ease::Linear);
  RunFrames(2, 0.1f);
  EXPECT_EQ(t.Position().y, 0.f) << "waiting its delay";
  // Moving the box during the delay separates the two possible start values: from 4 the halfway
  // point is 7, from the original 0 it would be 5.
  t.SetPosition({0, 4, 0});
  RunFrames(2, 0.1f);
  EXPECT_NEAR(t.Position().y, 7.f, kEps) << "half way from where it was when the delay ended";
  RunFrames(1, 0.1f);
  EXPECT_EQ(t.Position().y, 10.f);
}

// ---- endings ---------------------------------------------------------------------------------------

enum class Gone { DestroyNow, DestroyAtFrameEnd, DestroyParent };

TEST_F(TweenTest, ADestroyedTargetEndsTheTweenWithoutACallback) {
  for (Gone how : {Gone::DestroyNow, Gone::DestroyAtFrameEnd, Gone::DestroyParent}) {
    SCOPED_TRACE(static_cast<int>(how));
    testing::ResetWorld();
    GameObject& parent = scene().CreateGameObject("Hold");
    GameObject& box = scene().CreateGameObject("Box", &parent.transform());
    int completed = 0;
    // Two tweens of different kinds share the target, so a single destruction has to end both.
    Tween move = Tween::Move(box.transform(), {0, 5, 0}, 0.3f).OnComplete([&] { ++completed; });
    Tween turn = Tween::Rotate(box.transform(), {0, 90, 0}, 0.3f).OnComplete([&] { ++completed; });
    // One frame gets both tweens under way. They are then 0.1 s into 0.3 s, so neither can
    // complete in the next frame, even if the target lives until that frame ends.
    RunFrames(1, 0.1f);
    switch (how) {
      case Gone::DestroyNow: scene().DestroyImmediate(&box); break;
      case Gone::DestroyAtFrameEnd: scene().Destroy(&box); break;
      case Gone::DestroyParent: scene().DestroyImmediate(&parent); break;
    }
    RunFrames(5, 0.1f);  // under the address sanitizer a touch of the dead transform fails here
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(turn.IsPlaying());
    move.Kill(true);  // nothing to finish: no callback, no touch
    // A handle may outlive its target, and restarting through it must neither revive the tween nor
    // write to the transform.
    move.Restart();
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0u);
  }
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillWithCompleteJumpsToTheEnd) {
  Transform& a = scene().CreateGameObject("A").transform();
  Transform& b = scene().CreateGameObject("B").transform();
  Transform& c = scene().CreateGameObject("C").transform();
  int completedA = 0, completedB = 0, completedC = 0;
  Tween ta = Tween::MoveY(a, 10.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completedA; });
  Tween tb = Tween::MoveY(b, 10.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completedB; });
  // With a 5 s delay this tween has not begun when it is killed after 0.3 s, so it has taken no
  // start value yet.
  Tween tc = Tween::MoveY(c, 10.f, 1.f).SetDelay(5.f).OnComplete([&] { ++completedC; });
  RunFrames(3, 0.1f);
  ta.Kill();
  tb.Kill(true);
  tc.Kill(true);  // still in its delay: jumps all the same
  // Killing again through a handle whose tween has ended does nothing; for `tb` a second
  // completing kill must not run the callback again.
  ta.Kill();
  tb.Kill(true);
  EXPECT_NEAR(a.Position().y, 3.f, kEps);
  EXPECT_EQ(b.Position().y, 10.f);
  EXPECT_EQ(c.Position().y, 10.f);
  // This brings the total to 1.3 s, past the 1 s duration, so `ta` would have reached 10 and
  // called back had it still been running.
  RunFrames(10, 0.1f);
  EXPECT_NEAR(a.Position().y, 3.f, kEps) << "a killed tween moves no more";
  EXPECT_EQ(completedA, 0);
  EXPECT_EQ(completedB, 1);
  EXPECT_EQ(completedC, 1);
  EXPECT_FALSE(ta.IsActive() || tb.IsActive() || tc.IsActive());
}

TEST_F(TweenTest, KillAllAndDisposeEndOnlyWhatTheyName) {
  Transform& ship = scene().CreateGameObject("Ship").transform();
  Transform& other = scene().CreateGameObject("Other").transform();
  (void)Tween::MoveY(ship, 3.f, 1.f);
  (void)Tween::Rotate(ship, {0, 90, 0}, 1.f);
  Tween keep = Tween::MoveY(other, 3.f, 1.f);
  // It shares its target with `keep`, so disposing it shows that one tween ends and not everything
  // on that object.
  Tween disposed = Tween::Move(other, {1, 1, 1}, 1.f);
  // The return value is the number of tweens ended, here the move and the turn of the ship.
  EXPECT_EQ(Tween::KillAll(ship.gameObject()), 2);
  Disposable d = disposed.AsDisposable();
  d.Dispose();
  d.Dispose();
  EXPECT_FALSE(disposed.IsActive());
  EXPECT_TRUE(keep.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 1u);
  RunFrames(3, 0.1f);
  EXPECT_EQ(ship.Position(), Vec3(0));
  EXPECT_GT(other.Position().y, 0.f);
  // `keep` drives y alone, so any change in x would have come from the disposed tween.
  EXPECT_EQ(other.Position().x, 0.f);
  // A default-made handle refers to no tween, and calls on it are harmless no-ops.
  Tween empty;
  empty.Kill();
  empty.Restart();
  EXPECT_FALSE(empty.IsActive());
}

// ---- keep after completion, restart ----------------------------------------------------------------

TEST_F(TweenTest, AKeptTweenRestartsFromItsStartValue) {
  Transform& t = scene().CreateGameObject("Gate").transform();
  t.SetPosition({0, 1, 0});
  int completed = 0;
  // Delay and duration add up to 0.6 s, the six frames run next. With auto kill off the finished
  // tween stays registered: IsActive remains true while IsPlaying turns false, and that is what
  // lets Restart work later.
  Tween tw = Tween::MoveY(t, 5.f, 0.4f).SetEase(Ease::Linear).SetAutoKill(false).SetDelay(0.2f).OnComplete([&] { ++completed; });
  RunFrames(6, 0.1f);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(tw.IsActive());
  EXPECT_TRUE(tw.IsComplete());
  EXPECT_FALSE(tw.IsPlaying());
  RunFrames(3, 0.1f);
  EXPECT_EQ(t.Position().y, 5.f) << "a finished tween stays put";
  EXPECT_EQ(completed, 1);

  tw.Restart();  // back to the start at once, then its delay again
  EXPECT_EQ(t.Position().y, 1.f);
  EXPECT_TRUE(tw.IsPlaying());
  RunFrames(2, 0.1f);
  EXPECT_EQ(t.Position().y, 1.f) << "waiting its delay again";
  RunFrames(2, 0.1f);
  // Two frames of delay and two of the 0.4 s move put it halfway between 1 and 5.
  EXPECT_NEAR(t.Position().y, 3.f, kEps);
  RunFrames(2, 0.1f);
  EXPECT_EQ(completed, 2);

  tw.Restart(false);  // without the delay
  // Two frames now reach the halfway point; if the delay still applied, y would be 1.
  RunFrames(2, 0.1f);
  EXPECT_NEAR(t.Position().y, 3.f, kEps);
}

TEST_F(TweenTest, AFlareSweepRepeatsWithAPauseUntilItsObjectGoes) {
  // The sweep: anchored x to the end, then a pause, then back to the start and the same tween again.
  RectTransform& rect = MakeRect();
  GameObject& flare = rect.gameObject();
  const float startX = -300, endX = 300;
  int sweeps = 0;
  Tween tw = Tween::AnchorPosX(rect, endX, 0.5f).SetEase(Ease::Linear).SetAutoKill(false);
  // Both lambdas hold their own copy of the handle, and a copy controls the same tween, so Restart
  // in the timer acts on the original sweep. Everything else is captured by reference and lives
  // until the test ends.
  tw.OnComplete([&, tw] {
    ++sweeps;
    rx::Timer(0.3).TakeUntilDisable(&flare).Subscribe([&, tw] {
      rect.SetAnchoredPosition({startX, rect.AnchoredPosition().y});
      tw.Restart();
    });
  });
  std::vector<float> xs;
  for (int f = 0; f < 24; ++f) {
    RunFrames(1, 0.1f);
    xs.push_back(rect.AnchoredPosition().x);
  }
  // 5 frames of sweep, 3 of pause (the restart lands in the third), and again.
  const std::vector<float> cycle = {-180, -60, 60, 180, 300, 300, 300, -300};
  // Each frame covers 600 * 0.1 / 0.5 = 120. The sweep completes in frame 5 and the timer restarts
  // it in frame 8, which still reads -300; the next step, to -180, comes a frame later. The 24
  // frames are three such cycles.
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], cycle[i % cycle.size()], 1e-3f) << "frame " << i + 1;
  EXPECT_EQ(sweeps, 3);

  flare.SetActive(false);  // its pause timer ends with it; the sweep stops at the end
  RunFrames(20, 0.1f);
  // Deactivating the object does not stop the tween: the sweep restarted in frame 24 still runs to
  // its end and counts. The 20 frames would have had room for a fifth sweep if the timer had fired
  // again.
  EXPECT_EQ(sweeps, 4);
  EXPECT_EQ(rect.AnchoredPosition().x, endX);
  EXPECT_TRUE(tw.IsComplete());
}

TEST_F(TweenTest, ACallbackMayKillOrStartTweensOfItsOwnTarget) {
  Transform& t = scene().CreateGameObject("Coin").transform();
  Tween second;
  Tween first = Tween::MoveY(t, 2.f, 0.2f).SetEase(Ease::Linear);
  // The callback is attached after `first` has been assigned, since it reads that variable by
  // reference when it runs.
  first.OnComplete([&] {
    first.Kill();
    // The tween is already finishing, so a completing kill from inside its own callback must not
    // call the callback again.
    first.Kill(true);
    second = Tween::MoveY(t, -2.f, 0.2f).SetEase(Ease::Linear);
  });
  RunFrames(2, 0.1f);
  // The second tween was started in this same frame but has not moved yet. It goes from 2 to -2
  // over the next two frames, passing 0 after the first.
  EXPECT_EQ(t.Position().y, 2.f);
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(second.IsPlaying());
  RunFrames(1, 0.1f);
  EXPECT_NEAR(t.Position().y, 0.f, kEps);
  RunFrames(1, 0.1f);
  EXPECT_EQ(t.Position().y, -2.f);
}

}  // namespace
}  // namespace engine
