// What a hit shows: the red edges, the rising count of boxes lost, the camera's jolt; and the camera's
// lead in the direction of travel. None of it may touch the game's random numbers or its state.
#include "engine/core/random.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "game/ship/hit_feedback.h"
#include "ship_fixture.h"

#include <gtest/gtest.h>

namespace shiptest {
namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;

class HitFeedbackTest : public ShipTest {
 protected:
  void BuildWithFeedback() {
    engine::Screen::SetResolution(540, 960);
    Build();
    GameObject& root = scene().Adopt(std::make_unique<GameObject>("HitFeedback", std::make_unique<RectTransform>()));
    GameObject& edgeObject = scene().Adopt(std::make_unique<GameObject>("EdgeFlash", std::make_unique<RectTransform>()));
    edgeObject.transform().SetParent(&root.transform());
    edge = &edgeObject.AddComponent<engine::UiImage>();
    edge->SetColor(engine::Color(1, 0.2f, 0.2f, 0));
    GameObject& countObject = scene().Adopt(std::make_unique<GameObject>("HitCount", std::make_unique<RectTransform>()));
    countObject.transform().SetParent(&root.transform());
    label = &countObject.AddComponent<engine::TextLabel>();
    countRect = static_cast<RectTransform*>(&countObject.transform());
    feedback = &root.AddComponent<HitFeedback>();
    feedback->edge = edge;
    feedback->count = countRect;
    feedback->OnCreate();
    Frames(1);  // it finds the hold
  }
  void TearDown() override {
    engine::Screen::ResetResolution();
    ShipTest::TearDown();
  }
  float EdgeAlpha() const { return edge->GetColor().a; }

  engine::UiImage* edge = nullptr;
  engine::TextLabel* label = nullptr;
  RectTransform* countRect = nullptr;
  HitFeedback* feedback = nullptr;
};

TEST_F(HitFeedbackTest, ABiteFlashesTheEdgesFloatsTheCountLostAndJoltsTheCamera) {
  BuildWithFeedback();
  EXPECT_FALSE(countRect->gameObject().ActiveSelf()) << "nothing shows at rest";
  EXPECT_EQ(EdgeAlpha(), 0);
  Load(8);
  hold->LoseCargo(false);  // 10 % of a capacity of 10, plus one: two boxes
  ASSERT_EQ(hold->Cargoes.size(), 6u);
  EXPECT_EQ(label->Text(),
            "<b>\xE2\x88\x92"
            "2</b>")
      << "the real count, with a minus sign, bold";
  EXPECT_TRUE(countRect->gameObject().ActiveSelf());
  EXPECT_TRUE(camera->Shaking());
  Frames(2);
  EXPECT_GT(EdgeAlpha(), 0.5f) << "the edges flash at once";
  const float y0 = countRect->Position().y;
  Seconds(0.3);
  EXPECT_GT(countRect->Position().y, y0 + 20) << "the count rises";
  Seconds(0.3);
  EXPECT_EQ(EdgeAlpha(), 0) << "the flash is brief";
  EXPECT_FALSE(camera->Shaking());
  Seconds(0.6);
  EXPECT_FALSE(countRect->gameObject().ActiveSelf()) << "the count goes when it has risen";
  EXPECT_FALSE(feedback->Showing());
}

TEST_F(HitFeedbackTest, ADryTankEmptyingTheHoldAndAnEmptyHoldShowNoHit) {
  BuildWithFeedback();
  hold->LoseCargo(false);  // nothing aboard
  Load(5);
  hold->LoseCargo(true);  // the tow's loss of everything is not a hit
  Frames(2);
  EXPECT_FALSE(feedback->Showing());
  EXPECT_EQ(EdgeAlpha(), 0);
}

// The jolt is drawn from the frame clock: a hit leaves the game's random numbers where they were,
// so a replay or a balance run goes on exactly as without it.
TEST_F(HitFeedbackTest, TheShowDrawsNoRandomNumbers) {
  BuildWithFeedback();
  engine::Random::Seed(42);
  const float expected = engine::Random::Value();
  engine::Random::Seed(42);
  feedback->Show(3, ship->transform().Position());
  Seconds(1.5);
  EXPECT_EQ(engine::Random::Value(), expected);
}

TEST_F(ShipTest, TheCameraLeadsTheShipInItsDirectionOfTravelAndCentresItWhenItStops) {
  ShipOptions o;
  o.tank = 100000;  // ten seconds of sailing
  Build(o);
  camera->speed = 10;  // sit on the goal: what is measured is the goal itself
  camera->lookAhead = 0.7f;
  auto lead = [&] { return camera->transform().Position() - camera->FollowGoal() + camera->Lead(); };
  Stick(Vec2(0, 1));
  Seconds(3);
  // 8 units a second ahead, 0.7 s of it: 5.6 along the screen, eased in.
  EXPECT_NEAR(camera->Lead().z, 5.6f, 0.4f);
  EXPECT_NEAR(camera->Lead().x, 0, 0.05f);
  EXPECT_NEAR(glm::length(lead() - camera->Lead()), 0, 1e-3f) << "the camera sits on its goal, lead included";
  Stick(Vec2(1, 0));
  Seconds(3);
  EXPECT_NEAR(camera->Lead().x, 5.6f * 0.55f, 0.3f) << "across the narrow screen the lead is shorter";
  EXPECT_NEAR(camera->Lead().z, 0, 0.4f);
  Stick(Vec2(0));
  Seconds(4);
  EXPECT_LT(glm::length(camera->Lead()), 0.2f) << "a ship at rest is centred again";
}

TEST_F(ShipTest, AShipPutSomewhereElseDoesNotThrowTheLeadAcrossTheSea) {
  Build();
  camera->lookAhead = 0.7f;
  Frames(2);
  ship->transform().SetPosition(Vec3(80, 0.5f, 80));  // a tow, a new level's start
  Frames(2);
  EXPECT_LT(glm::length(camera->Lead()), 0.1f);
}

TEST_F(ShipTest, AJoltMovesTheCameraOffItsPathAndLeavesItExactlyBackOnIt) {
  Build();
  camera->speed = 10;
  Frames(2);
  camera->Shake(0.35f, 0.7f);
  float most = 0;
  for (int i = 0; i < 15; ++i) {
    Frames(1);
    most = std::max(most, glm::distance(camera->transform().Position(), camera->FollowGoal()));
  }
  EXPECT_GT(most, 0.2f) << "the jolt shows";
  EXPECT_LE(most, 0.7f + 1e-4f) << "never more than its amplitude";
  Frames(5);
  EXPECT_NEAR(glm::distance(camera->transform().Position(), camera->FollowGoal()), 0, 1e-4f);
}

}  // namespace
}  // namespace shiptest
