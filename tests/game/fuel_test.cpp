// The tank: size from the level and the stored upgrades, consumption and the dry step, refills,
// upgrades, the gauge and the panel's hiding and showing, and a tank of no size.
#include "engine/core/time.h"
#include "ship_fixture.h"

#include <gmock/gmock.h>

#include <cmath>

namespace shiptest {
namespace {

using engine::Vec2;

TEST_F(ShipTest, AHundredUnitTankRunsDryAfterTwoHundredSteeringSteps) {
  Build();  // tank 100, 0.5 a step
  ASSERT_FLOAT_EQ(fuel->MaxFuelReserve(), 100);
  EXPECT_FLOAT_EQ(gauge->FillAmount(), 1);
  Stick(Vec2(0, 1));
  Frames(100);
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), 50);
  EXPECT_FLOAT_EQ(gauge->FillAmount(), 0.5f) << "the gauge shows reserve / tank size";
  // Kept for the check after the refill. It must differ from the low colour, or the checks for red
  // and for the return to normal would prove nothing.
  const engine::Color own = gauge->GetColor();
  EXPECT_NE(own, Fuel::kLowColor);
  Stick(Vec2(0));
  Frames(50);
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), 50) << "a centred stick costs nothing";
  Stick(Vec2(1, 0));
  // 99 steps use 49.5 of the remaining 50, which leaves exactly one step. The ship can still move
  // at 0.5, so the next frame alone shows what reaching 0 does.
  Frames(99);
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), 0.5f);
  EXPECT_EQ(gauge->GetColor(), Fuel::kLowColor) << "the last quarter shows red";
  EXPECT_TRUE(mover->IsCanMove());
  Frames(1);
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), 0) << "step 200 empties it";
  EXPECT_FLOAT_EQ(gauge->FillAmount(), 0);
  EXPECT_TRUE(mover->Oscillating()) << "exactly 0 counts as dry: the ship rocks";
  // The ship is stopped by the events, not by the dry step itself, and they come a quarter second
  // later, so the test has to wait past that.
  Seconds(0.3);
  EXPECT_FALSE(mover->IsCanMove()) << "the tank-empty events stopped the ship";
  fuel->RestoreFuel();
  EXPECT_EQ(gauge->GetColor(), own) << "a full tank shows the gauge's own colour again";
}

TEST_F(ShipTest, TheDryStepRaisesItsEventsInOrderAQuarterSecondLaterAndRepeatsOnEveryCall) {
  Build();
  Load(5);
  std::vector<std::string> heard;
  fuel->FuelAvailabilityChanged.Subscribe(
      engine::Callback<bool>([&](bool v) { heard.push_back(v ? "available" : "unavailable"); }));
  fuel->OnEmptyFuelTank.Subscribe(engine::Callback<>([&] { heard.push_back("empty"); }));
  fuel->OnEmptyFuelAllTank.Subscribe(engine::Callback<bool>([&](bool v) { heard.push_back(v ? "all" : "all?"); }));
  mover->ChangeMoveStatus(false);  // nothing steers: only the calls below use fuel
  fuel->_curretFuel = 0.5f;
  fuel->ChangeValueFuel();
  EXPECT_EQ(hold->Cargoes.size(), 5u) << "settled after the step's triggers, not inside the step";
  Frames(1);
  EXPECT_EQ(hold->Cargoes.size(), 3u) << "the dry step costs a share of the cargo at once (10 % of 10, plus one)";
  EXPECT_TRUE(mover->Oscillating());
  Frames(12);
  EXPECT_TRUE(heard.empty()) << "nothing before 0.25 s";
  Frames(1);
  EXPECT_THAT(heard, ::testing::ElementsAre("unavailable", "empty", "all"));
  heard.clear();
  fuel->ChangeValueFuel();  // below zero: the dry step again, at each step
  Frames(1);
  fuel->ChangeValueFuel();
  Frames(1);
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), -1);
  EXPECT_EQ(hold->Cargoes.size(), 0u) << "each repeat costs another share";
  Seconds(0.3);
  EXPECT_EQ(heard.size(), 6u) << "each dry step raises the three events again";
}

// The step that burns the last fuel may carry the ship into a port: the port's reception refills the
// tank in that step's triggers, and that wins. The ship used to dock full, then run dry 0.26 s later
// and lose its cargo.
TEST_F(ShipTest, APortEnteredOnTheStepThatBurnsTheLastFuelRefillsItFirst) {
  Build();
  Load(10);
  int emptied = 0;
  fuel->OnEmptyFuelTank.Subscribe(engine::Callback<>([&] { ++emptied; }));
  fuel->_curretFuel = 0.5f;
  fuel->ChangeValueFuel();  // the mover's consumption, early in the step
  fuel->RestoreFuel();      // the port's reception, in the same step's trigger hooks
  fuel->SetOnPort(true);
  Seconds(0.5);
  EXPECT_EQ(emptied, 0);
  EXPECT_EQ(hold->Cargoes.size(), 10u) << "no share of the cargo lost";
  EXPECT_FALSE(mover->Oscillating());
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), fuel->MaxFuelReserve());
}

TEST_F(ShipTest, InPortNothingIsUsedAndEveryRefillOrUpgradeFillsTheTank) {
  Build();
  fuel->SetOnPort(true);
  Stick(Vec2(0, 1));
  Frames(10);
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), 100) << "consumption in port is ignored";
  fuel->SetOnPort(false);
  // The stick is still held from before, so leaving port is enough to start consumption: ten steps
  // of 0.5 take 5.
  Frames(10);
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), 95);
  fuel->RestoreFuel();
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), 100);
  EXPECT_FLOAT_EQ(gauge->FillAmount(), 1);
  // Burns some fuel first, so that the full tank after the upgrade cannot be mistaken for one that
  // was never used.
  Frames(10);
  fuel->ChangeMaxFuelReserve();
  EXPECT_EQ(fuel->GetLevel(), 1);
  EXPECT_EQ(engine::Prefs::GetInt(Fuel::kLevelKey, -1), 1) << "the upgrade is stored at once";
  EXPECT_FLOAT_EQ(fuel->MaxFuelReserve(), 120);
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), 120) << "an upgrade fills the tank to its new size";
  EXPECT_FLOAT_EQ(gauge->FillAmount(), 1);
  // Updating the ship after an upgrade must leave both the new size and the full reserve as they
  // are.
  mover->UpdateShip();
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), 120);
}

// The tank size comes from the level and the stored upgrades; the gauge starts full whatever the
// size, and a size of zero or less is an error that shows an empty gauge without dividing by it.
TEST_F(ShipTest, TheTankIsSizedFromTheLevelAndTheStoredUpgrades) {
  struct Case {
    int base, step, stored;
    float size;
    float fill;
    bool error;
    bool warning = false;
  };
  const std::vector<Case> cases = {
      {100, 20, 0, 100, 1, false},
      {100, 20, 3, 160, 1, false},
      {7, 1, 0, 7, 1, false},
      {0, 20, 0, 0, 0, true},
      {-50, 20, 1, -30, 0, true},
      {100, 20, -2, 100, 1, false, true},          // a damaged store: no upgrades, with a warning
      {100, 20, 10, 300, 1, false},                // the shop's last level
      {100, 20, 2147483647, 300, 1, false, true},  // beyond it: the last level, as the shop prices it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    engine::Prefs::SetInt(Fuel::kLevelKey, c.stored);
    engine::LogCapture log;
    Build({.tank = c.base, .tankStep = c.step});
    EXPECT_FLOAT_EQ(fuel->MaxFuelReserve(), c.size);
    EXPECT_FLOAT_EQ(fuel->CurrentFuel(), c.size);
    EXPECT_FLOAT_EQ(gauge->FillAmount(), c.fill);
    Stick(Vec2(0, 1));
    Frames(3);
    fuel->RestoreFuel();
    EXPECT_TRUE(std::isfinite(gauge->FillAmount()));
    EXPECT_FLOAT_EQ(gauge->FillAmount(), c.fill);
    EXPECT_EQ(log.Contains("tank size"), c.error);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) > 0, c.warning);
    EXPECT_EQ(engine::Prefs::GetInt(Fuel::kLevelKey, -100), std::clamp(c.stored, 0, 10))
        << "stored back mended, sound levels kept";
    engine::testing::ResetWorld();
    engine::Prefs::Close();
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
  }
}

TEST_F(ShipTest, ThePanelHidesInPortAndComesBackWhenTheCameraHasTurnedBack) {
  Build();
  ASSERT_EQ(fuel->FuelPanel(), panel) << "found by its name in the scene";
  ASSERT_EQ(fuel->_slider.Get(), gauge) << "its filled image is the gauge";
  // Passing null hides the panel but does not forget it, which is what lets the camera's return
  // show it again.
  fuel->SetFuelPanel(nullptr);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(fuel->FuelPanel(), panel) << "hiding keeps the panel";
  camera->SetPort(false);
  // The two waits bracket the end of the turn: still hidden at 0.9 s, shown by 1.1 s.
  Seconds(0.9);
  EXPECT_FALSE(panel->ActiveSelf()) << "still turning";
  Seconds(0.2);
  EXPECT_TRUE(panel->ActiveSelf()) << "shown once the camera is back at its sailing pitch";
}

}  // namespace
}  // namespace shiptest
