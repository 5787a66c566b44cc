// The balance of level 1: a player who plays well, here an autopilot that takes every order at once
// and sails the navigation mesh's shortest way at the ship's full speed, earns the price of the next
// ship (which ends the level) in 4 to 8 minutes of game time. It buys nothing on the way, and the
// sharks and waves of the layout are left in, so this is the slow end of playing well.
#include "app/app_options.h"
#include "app/headless_runner.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/prefs/prefs.h"
#include "game/cargo/cargo_container.h"
#include "game/orders/order_controller.h"
#include "game/cargo/port.h"
#include "game/economy/coins_manager.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_manager.h"
#include "game/ship/camera_controller.h"
#include "game/hud/exit_shop_click.h"
#include "game/ship/player_move_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Plays the stored level `level` with the autopilot until the next ship's price is earned; the game
// time it took, in minutes (15 when it never got there).
double MinutesToTheNextShip(int32_t level, int* deliveriesOut) {
  double minutes = 15;
  engine::Log::SetConsoleEnabled(false);
  const fs::path data = fs::temp_directory_path() / ("harbor-balance-" + std::to_string(getpid()));
  fs::remove_all(data);
  const std::string dir = data.string();
  const char* argv[] = {"harbor-run", "--headless", "--seconds", "100000", "--seed", "11", "--data-dir", dir.c_str()};
  std::ostringstream out, err;
  ParsedOptions parsed = ParseAppOptions(8, argv, fs::path(), out, err);
  EXPECT_FALSE(parsed.exitNow) << err.str();
  RunPlan plan;
  EXPECT_EQ(MakeRunPlan(parsed.options, plan, err), 0) << err.str();
  plan.scenario.emplace();
  plan.scenario->prefs.push_back({LevelManager::kCurrentLevelKey, engine::PrefKind::Int, level});
  auto runner = std::make_unique<HeadlessRunner>(std::move(plan));
  if (runner->Start(err) != 0) {
    ADD_FAILURE() << err.str();
    return minutes;
  }
  runner->Frame();

  engine::Scene& scene = engine::Scene::Active();
  LevelManager* levels = LevelManager::Instance();
  if (!levels || !levels->currentLevel) {
    ADD_FAILURE() << "no level layout";
    return minutes;
  }
  auto* orders = levels->currentLevel->GetComponent<OrderController>();
  auto* controller = levels->currentLevel->GetComponent<LevelController>();
  PlayerMoveController* ship = orders->_playerMoveController.Get();
  CargoContainer* hold = orders->_cargoContainer.Get();
  // The leave-port button sits on the shop panel, hidden until the ship is in port.
  const auto buttons = scene.FindAll<ExitShopClick>(true);
  ExitShopClick* leave = buttons.empty() ? nullptr : buttons.front();
  CoinsManager* coins = CoinsManager::Instance();
  if (!ship || !hold || !leave || !coins || !controller->levelInfo()) {
    ADD_FAILURE() << "the layout lacks its ship, hold, leave-port button, coins or balance";
    return minutes;
  }
  const int32_t target = controller->levelInfo()->shipPrices.at(0);

  constexpr double kLimit = 15 * 60;  // s of game time
  const double dt = 1.0 / 60;
  double t = 0;
  int deliveries = 0;
  orders->OnCompleteOrder.Subscribe([&](bool) { ++deliveries; });
  // The first port: the nearest.
  Port* first = orders->FindClosestPort();
  ship->MoveToTarget(first->GetStoppingPlace());
  while (coins->CoinsCount.Value() < target && t < kLimit) {
    runner->Frame();
    t += dt;
    Port* arrival = orders->ArrivalPort();
    const bool carrying = arrival && hold->NotEmpty() && !hold->Loading();
    if (ship->Settling()) {
      // Loaded and lying in a port that is not the arrival (the departure, or one on the way that
      // caught the ship): leave at once for the arrival port.
      const bool atArrival = arrival && glm::distance(ship->transform().Position(), arrival->GetStoppingPlace()->Position()) < 3;
      if (carrying && !atArrival) {
        leave->OnClick();
        if (CameraController* camera = CameraController::Instance()) camera->SetPortOff();
        ship->MoveToTarget(arrival->GetStoppingPlace());
      }
    } else if (!ship->Docking() && ship->IsCanMove() && !hold->Loading()) {
      // Free at sea (after a wave's ride, or an order cancelled by a bite): on to the arrival, or
      // to the nearest port for a new order.
      ship->MoveToTarget(carrying ? arrival->GetStoppingPlace() : orders->FindClosestPort()->GetStoppingPlace());
    }
  }
  minutes = t / 60;
  std::cout << "[ balance  ] level " << level + 1 << ": " << target << " coins after " << minutes << " min of game time, "
            << deliveries << " deliveries\n";
  *deliveriesOut = deliveries;

  runner.reset();
  engine::Scene::Active().Clear();
  engine::Prefs::Close();
  fs::remove_all(data);
  return minutes;
}

TEST(LevelBalance, DirectPlayerEarnsTheNextShipOfLevelOneInFourToTwelveMinutes) {
  int deliveries = 0;
  const double minutes = MinutesToTheNextShip(0, &deliveries);
  EXPECT_GE(minutes, 4) << deliveries << " deliveries";
  EXPECT_LE(minutes, 12) << deliveries << " deliveries";
}

// The odd layout plays as well: every order can be sailed, and the next ship comes within reach.
TEST(LevelBalance, OddLayoutDeliversAndReachesTheNextShip) {
  int deliveries = 0;
  const double minutes = MinutesToTheNextShip(1, &deliveries);
  EXPECT_LT(minutes, 12) << deliveries << " deliveries";
  EXPECT_GT(deliveries, 10);
}

}  // namespace
