// The stack, the hold and the order loop on a harbour built in code: stacks as large as the hold,
// loads and unloads spread over their time and their boxes, losses by share of the capacity, and
// orders that never send the ship back where it came from.
//
// Sections: stacks · the hold · orders · compass · mission label.
#include "engine/audio/audio.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/pool/pool_manager.h"
#include "engine/pool/pools.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "game/hud/ui_mission_controller.h"
#include "game/shipyard/upgrade_ship_view.h"
#include "game/levels/level_manager.h"
#include "game/localization/language_manager.h"
#include "harbor_fixture.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using harbortest::HarborTest;

// Equality for positions that went through float arithmetic, to a thousandth of a unit.
bool Near(engine::Vec3 a, engine::Vec3 b) { return glm::distance(a, b) < 1e-3f; }

// A list can still hold references to destroyed boxes, so its size alone may count too many.
int LiveBoxes(const std::vector<engine::Ref<Cargo>>& list) {
  return static_cast<int>(std::count_if(list.begin(), list.end(), [](const engine::Ref<Cargo>& c) { return c.IsAlive(); }));
}

// Searches the captured log for part of a message at exactly the given level; the same text at
// another level does not count.
bool Logged(std::string_view text, engine::LogLevel level) {
  for (const auto& e : engine::Log::Captured())
    if (e.level == level && e.text.find(text) != std::string::npos) return true;
  return false;
}

// ---- stacks --------------------------------------------------------------------------------------

TEST_F(HarborTest, StackHoldsTheCapacityInLayersOfFiveRowsByTwo) {
  struct Case {
    int capacity;
    int layers;
  };
  // Ten boxes fill a layer, so 11 need two and 25 need three. A capacity of 0 still reports one
  // layer, though it builds no box.
  for (Case c : {Case{10, 1}, Case{11, 2}, Case{25, 3}, Case{1, 1}, Case{0, 1}}) {
    SCOPED_TRACE(c.capacity);
    engine::testing::ResetWorld();
    // The reset destroys the ports these pointers refer to, so the list must be emptied before
    // Build fills it again.
    ports.clear();
    Build({20, 40}, engine::Vec3(0), c.capacity);
    Port& port = *ports[0];
    // An ASSERT, because the loop below indexes the list up to the capacity.
    ASSERT_EQ(static_cast<int>(port.Cargoes.size()), c.capacity);
    ASSERT_EQ(port.cargoesFactory->Layers(), c.layers);
    const engine::Vec3 s = port.cargoesFactory->CargoSize();
    EXPECT_TRUE(Near(s, engine::Vec3(1, 0.8f, 1.2f))) << "measured on the unturned template";
    for (int k = 0; k < c.capacity; ++k) {
      // Box 13, for example, lies in layer 1, row 1, place 1, at (1.05, 0.85, 1.25): the box's
      // size plus a gap of 0.05 along each axis.
      const int layer = k / 10, row = (k % 10) / 2, place = k % 2;
      const engine::Vec3 want(row * (s.x + 0.05f), layer * (s.y + 0.05f), place * (s.z + 0.05f));
      EXPECT_TRUE(Near(port.Cargoes[static_cast<size_t>(k)]->transform().LocalPosition(), want)) << "box " << k;
      EXPECT_EQ(port.Cargoes[static_cast<size_t>(k)]->transform().Parent(), port.GetPointForSpawnCargo());
    }
  }
}

TEST_F(HarborTest, CapacityUpgradeRebuildsEveryStackButTheOneUnderWay) {
  Build({20, 40, 60});
  Enter(0);  // an order from port 0: its boxes are under way
  // Ten boxes leave 0.2 s apart and the load ends at 2.2 s, so by now the hold is loaded.
  Seconds(2.5);
  ASSERT_TRUE(hold->NotEmpty());
  ASSERT_FALSE(ports[0]->CanHaveCargoes);
  hold->ChangeMaxCountCargo();
  Frames(1);  // the old boxes go at the end of the frame
  // One upgrade adds five places to the base of ten, and the stored level goes to 1.
  EXPECT_EQ(hold->GetMaxAmountCargo(), 15);
  EXPECT_EQ(engine::Prefs::GetInt(CargoContainer::kLevelKey, -1), 1);
  // Port 0 may not have cargo while its order is under way, so it gets no new stack.
  EXPECT_EQ(LiveBoxes(ports[0]->Cargoes), 0);
  EXPECT_EQ(LiveBoxes(ports[1]->Cargoes), 15);
  EXPECT_EQ(LiveBoxes(ports[2]->Cargoes), 15);
}

TEST_F(HarborTest, StoppingPlaceFallsBackToThePortItself) {
  Build({20, 40});
  EXPECT_EQ(ports[0]->GetStoppingPlace(), ports[0]->stoppingPlace.Get());
  ports[1]->stoppingPlace = nullptr;
  EXPECT_EQ(ports[1]->GetStoppingPlace(), &ports[1]->transform());
}

// ---- the hold ------------------------------------------------------------------------------------

TEST_F(HarborTest, LoadTakesTheTopLayerFirstAndFillsTheDeckTwoAcrossFiveRows) {
  Build({20, 40}, engine::Vec3(0), 11);
  // A reference to the port's own list: the load takes boxes out of it, so its size shows how far
  // the load has got.
  std::vector<engine::Ref<Cargo>>& stack = ports[0]->Cargoes;
  const Cargo* last = stack.back().Get();  // the top layer's single box
  hold->SetCargo(stack);
  ASSERT_TRUE(hold->Loading());
  // The two seconds of a load are divided by the number of boxes, here about 0.18 s each.
  const double interval = 2.0 / 11;
  // The first box leaves one interval after the start.
  Seconds(interval - 0.02);
  EXPECT_EQ(stack.size(), 11u);
  // Two frames make up the 0.02 s held back above and carry the load just past its first interval.
  Frames(2);
  ASSERT_EQ(stack.size(), 10u);
  EXPECT_EQ(hold->Cargoes.front().Get(), last);
  // Long enough for the tick after the last box and for that box to land, since the final
  // positions are checked next.
  Seconds(2.2 + 0.4);
  EXPECT_FALSE(hold->Loading());
  EXPECT_TRUE(hold->NotEmpty());
  ASSERT_EQ(hold->Cargoes.size(), 11u);
  // Boxes touch on the deck: the grid steps by the box's own size, though the boxes arrive turned
  // as the port's stack stands.
  const engine::Vec3 s(1, 0.8f, 1.2f);
  for (int k = 0; k < 11; ++k) {
    const Cargo& c = *hold->Cargoes[static_cast<size_t>(k)];
    // The same order as in the stack but without gaps: box 10 starts the second layer at (0, 0.8,
    // 0).
    const int layer = k / 10, row = (k % 10) / 2, place = k % 2;
    EXPECT_TRUE(Near(c.transform().LocalPosition(), engine::Vec3(row * s.x, layer * s.y, place * s.z))) << "box " << k;
    EXPECT_EQ(c.transform().Parent(), hold->NewPointFotCargo());
  }
}

TEST_F(HarborTest, LoadCountsAsLoadedOneIntervalAfterTheLastBox) {
  Build({20, 40}, engine::Vec3(0), 10);
  hold->SetCargo(ports[0]->Cargoes);
  Seconds(2.1);  // the tenth box left at 2.0 s
  EXPECT_TRUE(ports[0]->Cargoes.empty());
  EXPECT_TRUE(hold->Loading());
  Seconds(0.15);  // 2.25 s: the tick at 2.2 s found nothing left
  EXPECT_FALSE(hold->Loading());
  EXPECT_TRUE(hold->NotEmpty());
}

TEST_F(HarborTest, SecondLoadAndEmptyLoadChangeNothing) {
  Build({20, 40, 60});
  hold->SetCargo(ports[0]->Cargoes);
  hold->SetCargo(ports[1]->Cargoes);  // ignored: no queue
  Seconds(3);
  EXPECT_EQ(hold->Cargoes.size(), 10u);
  EXPECT_EQ(ports[1]->Cargoes.size(), 10u);

  // An empty list would divide the load's time by zero and leave the hold Loading for ever.
  std::vector<engine::Ref<Cargo>> none;
  // Empties the hold first, so that NotEmpty() below speaks about the empty list and not about the
  // earlier load.
  hold->LoseCargo(true);
  hold->SetCargo(none);
  EXPECT_FALSE(hold->Loading());
  EXPECT_FALSE(hold->NotEmpty());
  Seconds(1);
  EXPECT_FALSE(hold->Loading());
}

TEST_F(HarborTest, UnloadPaysEveryBoxAndEndsWithTheDeliveryCallback) {
  Build({20, 40});
  hold->SetCargo(ports[0]->Cargoes);
  Seconds(3);
  // Seven boxes aboard: the first three go to a bite of 0 % (0 + 1 each).
  percentMin = percentMax = 0;
  controller->levelDataSO->percentToLostCargoAfterAttack = {0, 0};
  // Each bite takes 0 % of the capacity plus one, so a single box; three of them leave 7 of 10.
  for (int i = 0; i < 3; ++i) hold->LoseCargo(false);
  ASSERT_EQ(hold->Cargoes.size(), 7u);
  // The coins are compared by difference, so the amount held before does not matter.
  const int before = coins->CoinsCount.Value();
  int delivered = 0;
  engine::Transform* lostAt = nullptr;
  hold->CargoLost.Subscribe([&](engine::Transform* t) { lostAt = t; });
  engine::Transform* quay = ports[1]->PointGiveCargoInPort();
  hold->RemoveCargo(quay, [&] { ++delivered; });
  // An unload also spreads its boxes over two seconds, but only after waiting one second: with
  // seven boxes the first leaves at about 1.29 s.
  const double interval = 2.0 / 7;
  Seconds(1 + interval - 0.03);
  EXPECT_EQ(hold->Cargoes.size(), 7u) << "nothing leaves before 1 s plus one interval";
  // 0.05 s, enough to pass the 0.03 s held back above.
  Frames(3);
  EXPECT_EQ(hold->Cargoes.size(), 6u);
  EXPECT_TRUE(hold->NotEmpty()) << "the hold stays loaded while its boxes leave";
  Seconds(2.5);
  EXPECT_FALSE(hold->NotEmpty());
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(lostAt, quay);
  // Three coins for each of the seven boxes; those lost to the bites pay nothing.
  EXPECT_EQ(coins->CoinsCount.Value() - before, 7 * 3);
}

// The hold's two sounds follow the boxes one by one: one "Load" as each box lands on the deck (not
// when it leaves the stack), one "Unload" as each leaves for the quay, and none for a box lost.
TEST_F(HarborTest, EachBoxSoundsAsItLandsInTheHoldAndAsItLeavesIt) {
  engine::Audio::Shutdown();  // counts from zero
  // Four boxes make the interval 0.5 s, long enough to look between a box leaving the stack and
  // its landing.
  Build({20, 40}, engine::Vec3(0), 4);
  hold->SetCargo(ports[0]->Cargoes);
  Seconds(0.5 + 0.05);  // the first box left at 0.5 s and is still in the air
  EXPECT_EQ(hold->Cargoes.size(), 1u);
  EXPECT_EQ(engine::Audio::Requested("Load"), 0) << "a box sounds when it lands, not when it leaves the stack";
  Seconds(3);
  EXPECT_EQ(engine::Audio::Requested("Load"), 4);
  EXPECT_EQ(engine::Audio::Requested("Unload"), 0);

  percentMin = percentMax = 0;
  controller->levelDataSO->percentToLostCargoAfterAttack = {0, 0};
  hold->LoseCargo(false);  // one box to a bite: it sinks, it is not unloaded
  ASSERT_EQ(hold->Cargoes.size(), 3u);
  hold->RemoveCargo(ports[1]->PointGiveCargoInPort(), [] {});
  // One second of waiting plus the first of three intervals of 0.67 s.
  Seconds(1 + 2.0 / 3 + 0.05);  // the first of three has left
  EXPECT_EQ(engine::Audio::Requested("Unload"), 1);
  Seconds(3);
  // Three, not four: the box taken by the bite made no sound.
  EXPECT_EQ(engine::Audio::Requested("Unload"), 3);
  EXPECT_EQ(engine::Audio::Requested("Load"), 4);
  // Clears the counts again, so that they do not carry over into a later test.
  engine::Audio::Shutdown();
}

TEST_F(HarborTest, UnloadAndLossOfAnEmptyHoldDoNothing) {
  Build({20, 40});
  int delivered = 0, emptied = 0;
  hold->CragoLose.Subscribe([&] { ++emptied; });
  hold->RemoveCargo(ports[1]->PointGiveCargoInPort(), [&] { ++delivered; });
  hold->LoseCargo(false);
  hold->LoseCargo(true);
  Seconds(4);
  // With nothing aboard, the delivery callback must not run: it would complete an order that
  // carried no cargo.
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(emptied, 0);
  EXPECT_EQ(engine::Pools::Get(SpawnCargoWorldPool::kPool), nullptr);
}

TEST_F(HarborTest, BiteCostsAShareOfTheCapacityPlusOne) {
  struct Case {
    float percent;
    int capacity, aboard, lost;
  };
  const Case cases[] = {
      {10, 20, 12, 3},     // 2 + 1
      {10, 20, 2, 2},      // no more than aboard
      {12.5f, 20, 12, 3},  // 2.5 rounds to the even 2, + 1
      {17.5f, 20, 12, 5},  // 3.5 rounds to the even 4, + 1
      {0, 20, 12, 1},     {100, 10, 10, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CargoContainer::BoxesLostToBite(c.percent, c.capacity, c.aboard), c.lost)
        << c.percent << "% of " << c.capacity << " with " << c.aboard << " aboard";
}

TEST_F(HarborTest, BiteTakesTheBottomBoxesAndThrowsFiftyDebris) {
  Build({20, 40}, engine::Vec3(0), 20);
  hold->SetCargo(ports[0]->Cargoes);
  Seconds(3);
  ASSERT_EQ(hold->Cargoes.size(), 20u);
  // Erasing index 12 eight times drops everything above the first twelve, which leaves the bottom
  // of the stack as it was.
  for (int i = 0; i < 8; ++i) hold->Cargoes.erase(hold->Cargoes.begin() + 12);  // keep 12 aboard
  // The bite takes 10 % of 20 plus one, so indexes 0 to 2; the box at index 3 must then be at the
  // front.
  const Cargo* third = hold->Cargoes[3].Get();
  int emptied = 0;
  hold->CragoLose.Subscribe([&] { ++emptied; });

  hold->LoseCargo(false);
  ASSERT_EQ(hold->Cargoes.size(), 9u);
  EXPECT_EQ(hold->Cargoes.front().Get(), third);
  EXPECT_TRUE(hold->NotEmpty());
  EXPECT_EQ(emptied, 0);
  engine::Pool* pool = engine::Pools::Get(SpawnCargoWorldPool::kPool);
  EXPECT_EQ(pool, nullptr) << "no pool manager in this scene: debris come unpooled";
  int thrown = 0;
  std::vector<engine::Vec3> starts;
  for (engine::Transform* t : debris->transform().Children()) {
    ++thrown;
    starts.push_back(t->Position());
  }
  EXPECT_EQ(thrown, 50);
  Seconds(1.1);
  int out = 0;
  for (engine::Transform* t : debris->transform().Children()) {
    const engine::Vec3 p = t->Position();
    // The distance from the ship on the ground only, since the boxes also change height.
    const float r = std::hypot(p.x - ship->transform().Position().x, p.z - ship->transform().Position().z);
    if (r >= 5 - 1e-3f && r <= 10 + 1e-3f) ++out;
  }
  EXPECT_EQ(out, 50) << "every box slid 5 to 10 units out";
  // 4.3 s after the bite in all, by which time the boxes have sunk to their final depth.
  Seconds(3.2);
  for (engine::Transform* t : debris->transform().Children()) EXPECT_NEAR(t->Position().y, -10, 1e-3f);

  // Two boxes left and a bite of three: the hold is empty and says so once.
  while (hold->Cargoes.size() > 2) hold->Cargoes.pop_back();
  hold->LoseCargo(false);
  EXPECT_TRUE(hold->Cargoes.empty());
  EXPECT_FALSE(hold->NotEmpty());
  // Counts both bites: the first left boxes aboard and raised nothing.
  EXPECT_EQ(emptied, 1);
}

TEST_F(HarborTest, DebrisReturnToTheirPoolAfterSinking) {
  Build({20, 40}, engine::Vec3(0), 20);
  engine::GameObject& manager = scene().CreateGameObject("Pools");
  auto& pools = manager.AddComponent<engine::PoolManager>();
  (void)pools;
  // With a pool under this name the debris are taken from it; without one they are created
  // unpooled, as in the bite test.
  ASSERT_NE(engine::Pools::Create(SpawnCargoWorldPool::kPool, &manager.transform(), nullptr), nullptr);
  debris->SpawnCoins(engine::Vec3(0), 7, 50, 5, 10);
  engine::Pool* pool = engine::Pools::Get(SpawnCargoWorldPool::kPool);
  EXPECT_EQ(pool->SpawnedCount(), 50);
  // The two waits stand on either side of four seconds: at 3.9 s all fifty are still out, at 4.1 s
  // all are back.
  Seconds(3.9);
  EXPECT_EQ(pool->SpawnedCount(), 50);
  Seconds(0.2);
  EXPECT_EQ(pool->SpawnedCount(), 0);
  EXPECT_EQ(pool->AvailableCount(), 50);
  // A count of zero is allowed and takes nothing from the pool.
  debris->SpawnCoins(engine::Vec3(0), 7, 0, 5, 10);
  EXPECT_EQ(pool->SpawnedCount(), 0);
  engine::Pools::RemoveOwnedBy(nullptr);
}

TEST_F(HarborTest, WholeLossDestroysEveryBoxWithoutDebris) {
  Build({20, 40});
  hold->SetCargo(ports[0]->Cargoes);
  Seconds(3);
  int emptied = 0;
  hold->CragoLose.Subscribe([&] { ++emptied; });
  // A whole loss skips the bite's share and its debris but still announces the empty hold, once.
  hold->LoseCargo(true);
  EXPECT_TRUE(hold->Cargoes.empty());
  EXPECT_FALSE(hold->NotEmpty());
  EXPECT_EQ(emptied, 1);
  EXPECT_TRUE(debris->transform().Children().empty());
}

// ---- orders --------------------------------------------------------------------------------------

TEST_F(HarborTest, CompassPointsAtTheNearestPortFromTheStart) {
  struct Case {
    std::vector<float> ports;
    float shipX;
    int nearest;
  };
  // From -30 the distances are 50, 20 and 110, so port 1 wins. In the last row ports 0 and 1 are
  // both 20 away and the later one is taken, even with a third port after it.
  const Case cases[] = {
      {{20, -50, 80}, 0, 0},
      {{20, -50, 80}, -30, 1},
      {{-20, 20}, 0, 1},  // equal distances: the later port
      {{20, -20, 60}, 0, 1},
  };
  for (const Case& c : cases) {
    engine::testing::ResetWorld();
    ports.clear();
    Build(c.ports, engine::Vec3(c.shipX, 0, 0));
    EXPECT_EQ(Index(order->FindClosestPort()), c.nearest) << "ship at " << c.shipX;
    EXPECT_EQ(compass->Target(), &ports[static_cast<size_t>(c.nearest)]->transform());
    EXPECT_EQ(order->DeparturePort(), ports[static_cast<size_t>(c.nearest)]);
    // The nearest port is only a suggestion: there is no arrival until a port is actually reached.
    EXPECT_EQ(order->ArrivalPort(), nullptr);
  }
}

TEST_F(HarborTest, FirstPortReachedGivesTheOrderAndTheArrivalIsNeverTheDeparture) {
  Build({20, 40, 60});  // nearest is port 0, the ship goes to port 2 first
  int told = 0;
  order->InfoArrivalePort.Add([&] { ++told; });
  Enter(2);
  // The port reached replaces the nearest one as the departure.
  EXPECT_EQ(order->DeparturePort(), ports[2]);
  ASSERT_NE(order->ArrivalPort(), nullptr);
  EXPECT_NE(order->ArrivalPort(), ports[2]);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(compass->Target(), &order->ArrivalPort()->transform());
  EXPECT_TRUE(hold->Loading());
  EXPECT_FALSE(ports[2]->CanHaveCargoes);
  EXPECT_TRUE(menu->ActiveSelf()) << "a port shows the shop";

  // Each of the other two ports is drawn about half the time.
  std::map<int, int> drawn;
  for (int i = 0; i < 400; ++i) {
    engine::testing::ResetWorld();
    ports.clear();
    // A different seed for each round, set before Build so that every draw in the round follows
    // from it; the counts are therefore the same on every run.
    engine::Random::Seed(static_cast<uint64_t>(i) + 1);
    Build({20, 40, 60});
    Enter(1);
    ++drawn[Index(order->ArrivalPort())];
  }
  EXPECT_EQ(drawn.count(1), 0u);
  // An even draw gives about 200 of 400 with a spread of 10, so 150 leaves a wide margin and still
  // catches a lopsided one.
  EXPECT_GT(drawn[0], 150);
  EXPECT_GT(drawn[2], 150);
}

TEST_F(HarborTest, ReceptionsWhileLoadingOrCarryingStartNoSecondOrder) {
  Build({20, 40, 60});
  Enter(0);
  Port* arrival = order->ArrivalPort();
  // The order is still loading here, and repeated receptions must not draw a new arrival.
  for (int i = 0; i < 5; ++i) Stay(0);  // every physics step while the empty ship lies in port
  EXPECT_EQ(order->ArrivalPort(), arrival);
  Seconds(3);
  ASSERT_TRUE(hold->NotEmpty());
  // The indexes 0, 1 and 2 add up to 3 and the departure is 0, so taking away the arrival leaves
  // the third port.
  const int third = 3 - Index(arrival);  // the port that is neither departure nor arrival
  // Hidden first, so that finding it active below shows that this entry opened it.
  menu->SetActive(false);
  Enter(static_cast<size_t>(third));
  EXPECT_EQ(order->ArrivalPort(), arrival);
  EXPECT_EQ(order->DeparturePort(), ports[0]);
  EXPECT_EQ(hold->Cargoes.size(), 10u);
  EXPECT_TRUE(menu->ActiveSelf());
}

TEST_F(HarborTest, DeliveryUnloadsThenStartsTheNextOrderFromTheArrivalPort) {
  Build({20, 40, 60});
  Enter(0);
  Seconds(3);
  Port* arrival = order->ArrivalPort();
  ASSERT_NE(arrival, nullptr);
  std::vector<bool> completed;
  order->OnCompleteOrder.Subscribe([&](bool ok) { completed.push_back(ok); });
  const int before = coins->CoinsCount.Value();
  Enter(static_cast<size_t>(Index(arrival)));
  EXPECT_EQ(completed, std::vector<bool>{true});
  // The departure port may have cargo again as soon as the order is completed, before the unload
  // ends.
  EXPECT_TRUE(ports[0]->CanHaveCargoes);
  // Box by box: after 1 s plus half the boxes' intervals about half have left.
  Seconds(1 + 1.05);
  // Boxes leave every 0.2 s from 1.2 s on, so at 2.05 s five have gone and five remain.
  EXPECT_GT(hold->Cargoes.size(), 3u);
  EXPECT_LT(hold->Cargoes.size(), 7u);
  Seconds(1.5);
  EXPECT_EQ(coins->CoinsCount.Value() - before, 30);
  // The next order begins where the ship already lies, once the last box has been paid for.
  EXPECT_EQ(order->DeparturePort(), arrival);
  ASSERT_NE(order->ArrivalPort(), nullptr);
  EXPECT_NE(order->ArrivalPort(), arrival);
  EXPECT_TRUE(hold->Loading()) << "the arrival port's own stack loads without any input";
  Frames(1);
  EXPECT_EQ(LiveBoxes(ports[0]->Cargoes), 10) << "the first departure's stack is built anew";
}

// A tank that runs dry a moment before the ship sails into a port: the port fills it, and the
// tank-empty events that were a quarter second away must not follow. They used to cancel the order
// the reception began (the unload; or, when the dry steps had cost the whole cargo, the new order's
// load, whose boxes then sat aboard with no port to take them: every port only opened the shop from
// then on) and to tow the ship out of the dock.
TEST_F(HarborTest, ATankThatRunsDryAsTheShipReachesAPortCostsNoOrder) {
  struct Case {
    const char* what;
    float lossPercent;  // of the capacity, each dry step
    size_t aboard;      // after the dry step
  };
  const Case cases[] = {{"some boxes left, into the arrival port", 10, 8}, {"the whole cargo gone, into another port", 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    percentMin = percentMax = c.lossPercent;
    Build({20, 40, 60});
    Enter(0);
    Seconds(3);
    Port* arrival = order->ArrivalPort();
    ASSERT_NE(arrival, nullptr);
    int cancelled = 0, towed = 0;
    fuel->OnEmptyFuelTank.Subscribe([&] { ++cancelled; });
    mover->OnImpossibilityOfMovement.Subscribe([&] { ++towed; });
    fuel->cargoContainer = hold;  // the fixture makes the tank before the hold
    fuel->SetOnPort(false);       // out at sea, as the first port's trigger has seen it go
    fuel->_fuelForDriving = 1;
    fuel->_curretFuel = 0.5f;
    fuel->ChangeValueFuel();  // the last fuel burnt: the dry step follows, and a share of the cargo goes
    Frames(1);
    ASSERT_EQ(hold->Cargoes.size(), c.aboard);
    const int before = coins->CoinsCount.Value();
    Port* next = c.aboard ? arrival : ports[static_cast<size_t>(3 - Index(arrival))];  // neither the first port nor the arrival
    Enter(static_cast<size_t>(Index(next)));
    EXPECT_FLOAT_EQ(fuel->CurrentFuel(), 100) << "the reception fills the tank";
    Seconds(0.5);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(towed, 0);
    EXPECT_FALSE(mover->FuelEmpty());
    Seconds(6);
    EXPECT_EQ(coins->CoinsCount.Value() - before, static_cast<int>(c.aboard) * 3) << "every box that was left is delivered";
    EXPECT_EQ(order->DeparturePort(), next) << "the next order starts from the port reached";
    ASSERT_NE(order->ArrivalPort(), nullptr);
    EXPECT_NE(order->ArrivalPort(), next);
    EXPECT_EQ(hold->Cargoes.size(), 10u) << "its stack is aboard, on its way to a port that takes it";
    EXPECT_FALSE(hold->Loading());
    engine::testing::ResetWorld();
    ports.clear();
  }
}

TEST_F(HarborTest, LosingTheLastBoxCancelsTheOrder) {
  Build({20, 40, 60});
  Enter(0);
  Seconds(3);
  int told = 0;
  order->InfoArrivalePort.Add([&] { ++told; });
  // Kept before the loss, because the order forgets its arrival when it is cancelled.
  Port* arrival = order->ArrivalPort();
  // 100 % of 10 plus one is more than the hold carries, so a single bite empties it.
  controller->levelDataSO->percentToLostCargoAfterAttack = {100, 100};
  hold->LoseCargo(false);
  EXPECT_EQ(order->ArrivalPort(), nullptr);
  EXPECT_EQ(order->DeparturePort(), nullptr);
  // Subscribed after the order began, so this one call is the cancelling itself.
  EXPECT_EQ(told, 1);
  EXPECT_EQ(compass->Target(), &arrival->transform()) << "the compass keeps the cancelled arrival";
  Frames(1);
  // The cancelled departure's stack is built again too, so every port is ready for a new order.
  for (Port* p : ports) EXPECT_EQ(LiveBoxes(p->Cargoes), 10);
  Enter(2);
  EXPECT_EQ(order->DeparturePort(), ports[2]);
  EXPECT_NE(order->ArrivalPort(), nullptr);
}

TEST_F(HarborTest, LayoutWithOnePortLogsAnErrorAndStartsNoOrder) {
  Build({20});
  Enter(0);  // would draw for ever
  EXPECT_EQ(order->ArrivalPort(), nullptr);
  EXPECT_FALSE(hold->Loading());
  EXPECT_TRUE(Logged("at least two ports", engine::LogLevel::Error));
}

TEST_F(HarborTest, DestroyedPortsLeaveTheNearestSearch) {
  Build({20, 40, 60});
  scene().DestroyImmediate(&ports[0]->gameObject());
  // With port 0 gone, the one at 40 is the nearest left.
  EXPECT_EQ(Index(order->FindClosestPort()), 1);
  EXPECT_EQ(order->_ports.size(), 2u);
}

// ---- compass -------------------------------------------------------------------------------------

TEST_F(HarborTest, CompassTurnsOnlyAboutTheVerticalAxis) {
  Build({20, 40});
  struct Case {
    engine::Vec3 target;
    float yaw;
  };
  engine::GameObject& target = scene().CreateGameObject("Target");
  // The targets lie at different heights, which must not tilt the compass.
  for (Case c : {Case{{0, 5, 10}, 0}, Case{{10, -3, 0}, 90}, Case{{-10, 30, 0}, -90}, Case{{10, 0, 10}, 45}}) {
    target.transform().SetPosition(c.target);
    compass->SetTarget(&target.transform(), false);
    Frames(1);
    const engine::Vec3 e = compass->transform().EulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    const engine::Vec3 f = compass->transform().Forward();
    // Angles count from +z towards +x: a forward of (1, 0, 0) gives 90 and (-1, 0, 0) gives -90.
    EXPECT_NEAR(std::atan2(f.x, f.z) * 180 / 3.14159265f, c.yaw, 1e-2f) << c.target.x << "," << c.target.z;
  }
  // A target set with true is kept: the call after it, with false, must not replace it.
  compass->SetTarget(&ports[0]->transform(), true);
  compass->SetTarget(&ports[1]->transform(), false);
  EXPECT_EQ(compass->Target(), &ports[0]->transform()) << "a completed target stays";
}

}  // namespace

// ---- mission label -------------------------------------------------------------------------------

namespace {

// Adds the mission label, the languages and a level manager to the harbour, with German as a fixed
// language to compare texts in.
class MissionLabelTest : public HarborTest {
 protected:
  void BuildLabel() {
    Build({20, 40, 60});
    engine::GameObject& lang = scene().CreateGameObject("Localization");
    // Must come before the language manager is added, since that reads its files from this
    // directory.
    engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    languages = &lang.AddComponent<LanguageManager>();  // reads the game's language files
    // A failing ASSERT leaves only this helper, so the tests call it inside
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(languages->SetLanguage([](const Language& l) { return l.Code == "de"; }));
    engine::GameObject& managerObject = scene().CreateGameObject("LevelManager");
    manager = &managerObject.AddComponent<LevelManager>();
    // Given before levelStart is raised, so that the level is in place when the label hears of the
    // start.
    manager->currentLevel = &order->gameObject();
    engine::GameObject& label = scene().CreateGameObject("Mission");
    background = &label.AddComponent<engine::UiImage>();
    engine::GameObject& textObject = scene().CreateGameObject("Text", &label.transform());
    text = &textObject.AddComponent<engine::TextLabel>();
    mission = &label.AddComponent<UIMissionController>();
    mission->coloringBG = background;
    mission->missionText = text;
    // Raised by hand; from this event on the label follows the orders.
    manager->levelStart.Invoke();  // the layout exists
  }
  LevelManager* manager = nullptr;
  LanguageManager* languages = nullptr;
  engine::UiImage* background = nullptr;
  engine::TextLabel* text = nullptr;
  UIMissionController* mission = nullptr;
};

TEST_F(MissionLabelTest, SaysWhereToPickUpThenWhereToDeliverWithTheBoxesAboard) {
  ASSERT_NO_FATAL_FAILURE(BuildLabel());
  const std::map<int, std::string> names{{0, "Korallenbucht"}, {1, "Möwenfels"}, {2, "Palmenkai"}};
  // No order: the port the compass points at, the nearest one at the start.
  EXPECT_EQ(compass->Target(), &ports[0]->transform()) << "the compass already points at the nearest port";
  EXPECT_EQ(text->Text(), "Fracht abholen: Korallenbucht");
  EXPECT_EQ(background->GetColor(), mission->withOutMission);
  Enter(0);
  EXPECT_EQ(text->Text(), "Ziel: " + names.at(Index(order->ArrivalPort())));
  EXPECT_EQ(background->GetColor(), mission->withMission);
  order->LoseCargo();
  // The compass still points at the port the order was for: the label names the same one.
  EXPECT_EQ(text->Text(), "Fracht abholen: " + names.at(Index(compass->Target()->gameObject().GetComponent<Port>())));
  EXPECT_EQ(background->GetColor(), mission->withOutMission);
  // With no port to name at all, the general line.
  compass->_port.Reset();
  engine::testing::RunFrames(1);
  EXPECT_EQ(text->Text(), "Fahr einen Hafen an, um Fracht zu laden");
}

TEST_F(MissionLabelTest, CountsTheBoxesAboardWhileCarrying) {
  ASSERT_NO_FATAL_FAILURE(BuildLabel());
  engine::GameObject& boxes = scene().CreateGameObject("Boxes", &mission->transform());
  engine::TextLabel& count = scene().CreateGameObject("Count", &boxes.transform()).AddComponent<engine::TextLabel>();
  mission->boxes = &boxes;
  mission->boxCount = &count;
  mission->NewMission();
  EXPECT_FALSE(boxes.ActiveSelf()) << "no order, no count";
  Enter(0);
  engine::testing::RunFrames(1);
  ASSERT_TRUE(boxes.ActiveSelf());
  EXPECT_EQ(count.Text(), std::to_string(hold->Cargoes.size()));
  hold->LoseCargo(false);  // a bite
  engine::testing::RunFrames(1);
  EXPECT_EQ(count.Text(), std::to_string(hold->Cargoes.size())) << "the count follows the hold between order changes";
}

TEST_F(MissionLabelTest, AfterBeingInactiveItFollowsOrdersOnlyFromTheNextLevelStart) {
  ASSERT_NO_FATAL_FAILURE(BuildLabel());
  mission->gameObject().SetActive(false);
  mission->gameObject().SetActive(true);
  const std::string before = text->Text();
  Enter(0);
  EXPECT_EQ(text->Text(), before);
  manager->levelStart.Invoke();
  EXPECT_NE(text->Text(), before);
}

}  // namespace

namespace {

TEST_F(HarborTest, OrderControllerRegistersWithTheShopsView) {
  // Created before Build, so that the view is already there when the order controller looks for
  // it.
  UpgradeShipView& view = scene().CreateGameObject("ShopView").AddComponent<UpgradeShipView>();
  Build({20, 40});
  EXPECT_EQ(view.Order(), order);
}

}  // namespace

namespace {

// A bite early in a load takes every box aboard: the order is cancelled, so the load must end too,
// or the rest of the stack would fill a hold that no order can deliver.
TEST_F(HarborTest, BiteThatEmptiesTheHoldWhileItLoadsEndsTheLoad) {
  Build({20, 40, 60});
  Enter(0);
  // The first box leaves at 0.2 s and the second at 0.4 s.
  Seconds(0.25);  // one box aboard
  ASSERT_EQ(hold->Cargoes.size(), 1u);
  ASSERT_TRUE(hold->Loading());
  hold->LoseCargo(false);  // 10 % of 10, plus one: two boxes
  EXPECT_FALSE(hold->Loading());
  EXPECT_FALSE(hold->NotEmpty());
  EXPECT_EQ(order->ArrivalPort(), nullptr);
  // Longer than a whole load of 2.2 s, so a load that had carried on would have brought its boxes
  // aboard.
  Seconds(3);
  EXPECT_TRUE(hold->Cargoes.empty()) << "nothing more came aboard";
  EXPECT_FALSE(hold->NotEmpty());
  EXPECT_EQ(LiveBoxes(ports[0]->Cargoes), 10) << "the port's stack is whole again";
  Stay(0);  // the empty ship still lies in port: a new order from here
  EXPECT_EQ(order->DeparturePort(), ports[0]);
  EXPECT_NE(order->ArrivalPort(), nullptr);
  EXPECT_TRUE(hold->Loading());
}

}  // namespace

namespace {

TEST_F(HarborTest, CapacityIsTheBasePlusTheStoredUpgrades) {
  struct Case {
    int stored;  // "LEVEL_CARGO"; -1000: never stored
    int capacity;
    bool warned;
  };
  // Past the shop's last level (10) the hold counts the last level, as the shop prices it: a huge
  // stored number built a hold and stacks of two billion boxes.
  for (Case c : {Case{-1000, 10, false}, Case{0, 10, false}, Case{2, 20, false}, Case{-3, 10, true}, Case{10, 60, false},
                 Case{11, 60, true}, Case{100000, 60, true}, Case{std::numeric_limits<int32_t>::max(), 60, true}}) {
    SCOPED_TRACE(c.stored);
    engine::testing::ResetWorld();
    ports.clear();
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
    if (c.stored != -1000) engine::Prefs::SetInt(CargoContainer::kLevelKey, c.stored);
    Build({20, 40});
    EXPECT_EQ(hold->GetMaxAmountCargo(), c.capacity);
    EXPECT_EQ(static_cast<int>(ports[1]->Cargoes.size()), c.capacity) << "the stacks are built at that size";
    EXPECT_EQ(Logged("LEVEL_CARGO", engine::LogLevel::Warning), c.warned);
    if (c.stored != -1000) {
      EXPECT_EQ(engine::Prefs::GetInt(CargoContainer::kLevelKey, 0), c.stored) << "the stored value is left alone";
    }
  }
}

}  // namespace
