// Ship models by the stored ship level: the model shown, the passage, the deck point, the upgrade and
// stored levels out of range.
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "ship_fixture.h"

#include <gmock/gmock.h>

namespace shiptest {
namespace {

using engine::Vec3;

std::string ShownModel(engine::GameObject& holder) {
  std::string names;
  for (engine::Transform* child : holder.transform().Children())
    if (!child->gameObject().DestroyRequested()) names += (names.empty() ? "" : ",") + child->gameObject().Name();
  return names;
}

// What a level start makes of the stored ship level, with four models and the passage opening at 3.
TEST_F(ShipTest, ALevelStartsWithTheModelOfTheStoredShipLevel) {
  struct Case {
    int stored;
    const char* model;
    int storedAfter;
    bool gateOpen;
    bool warning;
  };
  const std::vector<Case> cases = {
      {0, "Model0", 0, false, false},  {1, "Model1", 1, false, false},
      {2, "Model2", 2, false, false},  {3, "Model3", 3, true, false},   // at the threshold the passage opens at once
      {4, "Model3", 3, true, false},                                    // one past the end: corrected to the last model
      {250, "Model3", 3, true, false}, {-1, "Model0", 0, false, true},  // a damaged store: the first model, with a warning
      {-99, "Model0", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    engine::Prefs::SetInt(ShipModelController::kShipLevelKey, c.stored);
    engine::LogCapture log;
    Build();
    EXPECT_EQ(ShownModel(*holder), c.model);
    EXPECT_EQ(engine::Prefs::GetInt(ShipModelController::kShipLevelKey, -1000), c.storedAfter);
    EXPECT_EQ(!controller->gate->Enabled(), c.gateOpen);
    EXPECT_EQ(controller->triggerRelocation->Enabled(), c.gateOpen);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) > 0, c.warning);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    engine::testing::ResetWorld();
    engine::Prefs::Close();
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
  }
}

TEST_F(ShipTest, TheSecondAndThirdShipsMoveTheDeckPoint) {
  engine::Prefs::SetInt(ShipModelController::kShipLevelKey, 1);
  Build();
  EXPECT_EQ(hold->NewPointFotCargo(), deckLevel1) << "the level-1 ship stacks on its own deck point";
  engine::testing::ResetWorld();
  engine::Prefs::SetInt(ShipModelController::kShipLevelKey, 2);
  Build();
  engine::Transform* deck = hold->NewPointFotCargo();
  EXPECT_NE(deck, deckLevel1);
  EXPECT_NEAR(deck->Position().y, ship->transform().Position().y + 1, 1e-4)
      << "the level-2 ship raises the hold's deck point by 1";
}

TEST_F(ShipTest, AnUpgradeSwapsTheModelInPlaceAndStopsAtTheLast) {
  Build();
  engine::GameObject* first = models->currentModel.Get();
  ASSERT_NE(first, nullptr);
  first->transform().SetLocalScale(Vec3(1.5f));
  ship->transform().SetEulerAngles(Vec3(0, 40, 0));
  EXPECT_FALSE(models->ShipIsMaximized());
  models->UpgradeShip();
  engine::GameObject* second = models->currentModel.Get();
  EXPECT_EQ(second->Name(), "Model1");
  EXPECT_TRUE(first->DestroyRequested()) << "the old model goes";
  EXPECT_EQ(second->transform().Parent(), &holder->transform());
  EXPECT_EQ(second->transform().LocalScale(), Vec3(1.5f)) << "scale and world rotation carry over";
  EXPECT_NEAR(glm::dot(second->transform().Forward(), first->transform().Forward()), 1, 1e-4);
  EXPECT_EQ(models->ShipLevel(), 1);
  models->UpgradeShip();
  models->UpgradeShip();
  EXPECT_TRUE(models->ShipIsMaximized());
  EXPECT_TRUE(!controller->gate->Enabled()) << "reaching the threshold opens the passage";
  models->UpgradeShip();  // past the last: stored one beyond, then corrected back
  EXPECT_EQ(models->currentModel->Name(), "Model3");
  EXPECT_EQ(engine::Prefs::GetInt(ShipModelController::kShipLevelKey, -1), 3);
  Frames(1);
  EXPECT_EQ(ShownModel(*holder), "Model3") << "one model shown, never two";
}

TEST_F(ShipTest, AControllerWithoutModelsSaysSoAndKeepsTheStoredLevel) {
  engine::Prefs::SetInt(ShipModelController::kShipLevelKey, 2);
  engine::LogCapture log;
  Build({.models = 0});
  EXPECT_TRUE(log.Contains("no ship models"));
  EXPECT_EQ(engine::Prefs::GetInt(ShipModelController::kShipLevelKey, -1), 2) << "nothing of the player's progress is lost";
}

}  // namespace
}  // namespace shiptest

namespace shiptest {
namespace {

// A model template with a hull of `size`, centred `forward` units ahead of the ship's origin.
std::shared_ptr<engine::Template> HullModel(engine::Vec3 size, float forward) {
  auto root = std::make_unique<engine::GameObject>("Hull");
  engine::GameObject& hull = root->AddChild(std::make_unique<engine::GameObject>("Mesh"));
  hull.transform().SetLocalPosition(engine::Vec3(0, 0, forward));
  hull.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MeshBuilder::Box(size));
  hull.AddComponent<engine::MeshRenderer>();
  auto t = std::make_shared<engine::Template>();
  t->SetRoot(std::move(root));
  return t;
}

TEST_F(ShipTest, TheShipsBoxTakesTheLengthAndWidthOfItsModel) {
  engine::Prefs::SetInt(ShipModelController::kShipLevelKey, 1);
  Build({.withModels = false});
  ship->transform().SetEulerAngles(engine::Vec3(0, 30, 0));  // a turned ship measures in its own axes
  auto* box = ship->GetComponent<engine::BoxCollider>();
  const float height = box->Size().y;
  ShipModelController& m = holder->AddComponent<ShipModelController>();
  m.ships = {HullModel(engine::Vec3(1.8f, 1, 4), 0), HullModel(engine::Vec3(2.9f, 1.2f, 9), 0.5f)};
  m.currentModel = &holder->transform().GetChild(0)->gameObject();
  m.currentModel->transform().SetLocalScale(engine::Vec3(1));  // the fixture's placeholder is scaled up
  m.SwitchModel();
  EXPECT_NEAR(box->Size().x, 2.9f, 1e-3);
  EXPECT_NEAR(box->Size().z, 9, 1e-3);
  EXPECT_FLOAT_EQ(box->Size().y, height) << "the height stays the template's";
  EXPECT_NEAR(box->Center().z, 0.5f, 1e-3);
}

}  // namespace
}  // namespace shiptest
