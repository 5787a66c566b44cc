// The input kit on fed pointer events: the swipe detector's directions, lengths in centimetres,
// velocity and polling; taps; the carried object; the touch drag's axis reordering and locks.
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "game/input/swipe_input.h"
#include "game/input/tap_input.h"
#include "samples/taps_and_drags/touch_object.h"
#include "support/world.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

using namespace engine;
// Frames with the input fed since the last (the window and the scenario runner begin each frame so).
void RunFrames(int count) {
  // BeginFrame has to come first, so that components see the fed events in this frame. The
  // engine's function needs its full name: a plain RunFrames here would be this function calling
  // itself.
  for (int i = 0; i < count; ++i) {
    Input::BeginFrame();
    engine::testing::RunFrames(1);
  }
}

class SwipeTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The detector's state is static and outlives the scene, so it is reset on both sides of a
    // test.
    SwipeInput::Reset();
  }
  void TearDown() override {
    SwipeInput::Reset();
    WorldTest::TearDown();
  }
  SwipeInput& Detector(float dpi, bool eight = false) {
    Screen::SetSize(Vec2(1080, 1920), dpi);
    SwipeInput& s = scene().CreateGameObject("Input").AddComponent<SwipeInput>();
    s.useEightDirections = eight;
    return s;
  }
  // A stroke from (500, 500): down in one frame, `seconds` later up at the end point.
  void Stroke(Vec2 delta, float seconds = 0.1f) {
    Input::FeedPointer(0, Vec2(500, 500), TouchPhase::Began);
    RunFrames(1);
    // At 60 frames a second 0.1 s gives 6, so five frames pass with the finger down and the
    // release falls in the sixth. The minimum of one keeps the count passed on below from going
    // negative. The last frame run is the release frame, so callers can still poll its swipe.
    const int frames = std::max(1, static_cast<int>(std::lround(seconds * 60)));
    RunFrames(frames - 1);
    Input::FeedPointer(0, Vec2(500, 500) + delta, TouchPhase::Ended);
    RunFrames(1);
  }
  static Vec2 At(float degreesFromRightCcw, float length) {
    const float r = degreesFromRightCcw * 3.14159265f / 180;
    return Vec2(std::cos(r), std::sin(r)) * length;
  }
};

// In four-direction mode the sectors overlap and the first match wins: 35 degrees is 55 from up,
// within the 60, and reads Up although level is nearer, while 25 degrees is 65 from up and falls
// through to Right. Eight-direction sectors are narrower: 70 degrees is still Up, but 60 is
// already UpRight.
TEST_F(SwipeTest, DirectionsOfStrokesInFourAndEightDirectionModes) {
  struct Case {
    float degrees;  // counter-clockwise from right
    bool eight;
    Swipe expected;
  };
  const Case cases[] = {
      {90, false, Swipe::Up},
      {270, false, Swipe::Down},
      {0, false, Swipe::Right},
      {180, false, Swipe::Left},
      {45, false, Swipe::Up},  // exactly diagonal: Up comes first in the order
      {40, false, Swipe::Up},  // 50 degrees right of up is still Up
      // Up wins within 60 degrees of up, so only strokes within 30 degrees of level read sideways.
      {35, false, Swipe::Up},
      {25, false, Swipe::Right},
      {-25, false, Swipe::Right},
      {205, false, Swipe::Left},
      {-35, false, Swipe::Down},
      {135, false, Swipe::Up},
      {225, false, Swipe::Down},
      {70, true, Swipe::Up},       // 20 degrees right of up
      {60, true, Swipe::UpRight},  // 30 degrees right of up
      {45, true, Swipe::UpRight},
      {135, true, Swipe::UpLeft},
      {225, true, Swipe::DownLeft},
      {315, true, Swipe::DownRight},
      {10, true, Swipe::Right},
      {180, true, Swipe::Left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, " << (c.eight ? "eight" : "four"));
    engine::testing::ResetWorld();
    SwipeInput::Reset();
    Detector(160, c.eight);
    std::vector<Swipe> pushed;
    SwipeInput::SubscribeOnSwipeDetected([&](Swipe s, Vec2) { pushed.push_back(s); });
    // At 160 dpi 200 px is about 3.2 cm, far over the minimum length, so the angle alone decides
    // the result.
    Stroke(At(c.degrees, 200));
    EXPECT_THAT(pushed, ::testing::ElementsAre(c.expected));
  }
}

// The pairs lie either side of half a centimetre. At 320 dpi, 60 px is 0.48 cm and 64 px 0.51. No
// limit in pixels could pass: 20 px swipes at 96 dpi, while 60 px at 320 dpi does not.
TEST_F(SwipeTest, MinimumLengthIsInCentimetresOfTheScreen) {
  struct Case {
    float dpi, pixels;
    bool swipes;
  };
  // 160 dpi is about 63 dots a centimetre: 30 px is 0.48 cm, 32 px 0.51 cm.
  const Case cases[] = {{160, 30, false}, {160, 32, true}, {320, 60, false}, {320, 64, true}, {96, 18, false}, {96, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pixels << " px at " << c.dpi << " dpi");
    engine::testing::ResetWorld();
    SwipeInput::Reset();
    Detector(c.dpi);
    int pushed = 0;
    SwipeInput::SubscribeOnSwipeDetected([&](Swipe, Vec2) { ++pushed; });
    Stroke(Vec2(c.pixels, 0));
    EXPECT_EQ(pushed, c.swipes ? 1 : 0);
    EXPECT_EQ(SwipeInput::Direction(), c.swipes ? Swipe::Right : Swipe::None);
  }
  // The screen still has the last case's density, so this check depends on the order of the table.
  EXPECT_NEAR(SwipeInput::Dpcm(), 96 / 2.54f, 1e-4f);
}

TEST_F(SwipeTest, VelocityIsTheStrokeTimesItsDuration) {
  Detector(160);
  SwipeInput::SubscribeOnSwipeDetected([](Swipe, Vec2) {});
  Stroke(Vec2(200, 0), 0.5f);
  // The stroke is multiplied by its time: 200 px over 0.5 s gives 200 * 0.5 = 100, where a speed
  // would be 400.
  EXPECT_NEAR(SwipeInput::swipeVelocity.x, 100, 0.01f);
  EXPECT_NEAR(SwipeInput::swipeVelocity.y, 0, 0.01f);
}

TEST_F(SwipeTest, PollingReadsTheSwipeInTheFrameOfTheReleaseOnly) {
  Detector(160);
  Input::FeedPointer(0, Vec2(500, 500), TouchPhase::Began);
  RunFrames(1);
  EXPECT_FALSE(SwipeInput::IsSwipingUp());
  Input::FeedPointer(0, Vec2(500, 700), TouchPhase::Ended);
  RunFrames(1);
  EXPECT_TRUE(SwipeInput::IsSwipingUp());
  EXPECT_TRUE(SwipeInput::IsSwipingUp()) << "a second poll in the same frame keeps the stroke's swipe";
  EXPECT_FALSE(SwipeInput::IsSwipingDown());
  // The next frame clears the swipe, so code that polls has to look in every frame.
  RunFrames(1);
  EXPECT_FALSE(SwipeInput::IsSwipingUp());
  EXPECT_FALSE(SwipeInput::IsSwiping());
}

TEST_F(SwipeTest, AnEarlyTriggerFiresOnceWhileTheFingerIsStillDown) {
  SwipeInput& s = Detector(160);
  s.triggerSwipeAtMinLength = true;
  int pushed = 0;
  SwipeInput::SubscribeOnSwipeDetected([&](Swipe, Vec2) { ++pushed; });
  Input::FeedPointer(0, Vec2(500, 500), TouchPhase::Began);
  RunFrames(1);
  // 10 px at 160 dpi is 0.16 cm, too short. The next move is 100 px from the press, about 1.6 cm,
  // and fires. The release at 200 px is long enough too, but this stroke has already given its
  // swipe.
  Input::FeedPointer(0, Vec2(510, 500), TouchPhase::Moved);
  RunFrames(1);
  EXPECT_EQ(pushed, 0);
  Input::FeedPointer(0, Vec2(600, 500), TouchPhase::Moved);
  RunFrames(1);
  EXPECT_EQ(pushed, 1);
  EXPECT_EQ(SwipeInput::Direction(), Swipe::Right);
  Input::FeedPointer(0, Vec2(700, 500), TouchPhase::Ended);
  RunFrames(1);
  EXPECT_EQ(pushed, 1) << "one stroke, one swipe";
}

// A zero vector has no angle to compare, so it must not fall to Up, the first direction in the
// order.
TEST_F(SwipeTest, AZeroLengthStrokeHasNoDirection) { EXPECT_EQ(SwipeInput::GetSwipeDirByTouch(Vec2(0)), Swipe::None); }

class TapInputTest : public engine::testing::WorldTest {};

TEST_F(TapInputTest, PressAndReleaseRaiseTheirEventsAndTheHeldFlag) {
  TapInput& tap = scene().CreateGameObject("Input").AddComponent<TapInput>();
  std::vector<std::string> events;
  tap.OnTapDown.Add([&] { events.push_back("down"); });
  tap.OnTapUp.Add([&] { events.push_back("up"); });
  Input::FeedPointer(0, Vec2(10, 10), TouchPhase::Began);
  RunFrames(1);
  EXPECT_THAT(events, ::testing::ElementsAre("down"));
  EXPECT_TRUE(tap.IsTapped());
  // Nothing is fed in these frames: the flag lasts from press to release, while the events mark
  // only the changes.
  RunFrames(2);
  EXPECT_TRUE(tap.IsTapped());
  Input::FeedPointer(0, Vec2(10, 10), TouchPhase::Ended);
  RunFrames(1);
  EXPECT_THAT(events, ::testing::ElementsAre("down", "up"));
  EXPECT_FALSE(tap.IsTapped());
}

class TouchObjectTest : public engine::testing::WorldTest {};

TEST_F(TouchObjectTest, DragPointIsReorderedAndLockedAxesKeepTheirPlace) {
  TouchObject& t = scene().CreateGameObject("Crate").AddComponent<TouchObject>();
  t.transform().SetLocalPosition(Vec3(9, 9, 9));
  struct Case {
    TouchObject::ChoosenVector order;
    Vec3 mask;
    Vec3 expected;
  };
  const Vec3 p(2, 5, 7);
  const Case cases[] = {
      {TouchObject::ChoosenVector::XYZ, {1, 1, 1}, {2, 5, 7}},    {TouchObject::ChoosenVector::XZY, {1, 1, 0}, {2, 7, 9}},
      {TouchObject::ChoosenVector::YXZ, {1, 1, 1}, {5, 2, 7}},    {TouchObject::ChoosenVector::YZX, {1, 1, 1}, {5, 7, 2}},
      {TouchObject::ChoosenVector::ZYX, {1, 1, 1}, {7, 5, 2}},    {TouchObject::ChoosenVector::ZXY, {0, 1, 1}, {9, 2, 5}},
      {TouchObject::ChoosenVector::XYZ, {0.5f, 2, 1}, {9, 9, 7}},  // only exactly 1 lets an axis follow
  };
  // The point is reordered first and the mask applies to the result: XZY turns (2, 5, 7) into (2,
  // 7, 5), and 0 on z keeps the object's 9, giving (2, 7, 9). The call only returns the point: had
  // the first case moved the object, its z would now be 7.
  for (const Case& c : cases) {
    t._chooseVector = c.order;
    t._movedVector = c.mask;
    const Vec3 got = t.GetMovedPosition(p);
    EXPECT_EQ(got, c.expected) << static_cast<int>(c.order);
  }
}

}  // namespace
