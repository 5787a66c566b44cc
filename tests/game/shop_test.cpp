// The upgrade shop: prices from the level's balance and the stored levels, purchases that go through
// the coin balance (a shortfall changes nothing), boosts capped at their top level with the button
// kept, the next ship ending the level, and unsound stored levels priced as the nearest sound ones.
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "game/cargo/cargo_container.h"
#include "game/economy/coins_manager.h"
#include "game/shipyard/upgrade_controller.h"
#include "game/shipyard/upgrade_ship_view.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/levels/level_manager.h"
#include "game/ship/fuel.h"
#include "game/ship/ship_model_controller.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using engine::GameObject;
using engine::Prefs;

// Makes a UI object whose transform is a RectTransform, handed over at construction. The caller
// owns it until it is added to a parent.
std::unique_ptr<GameObject> Ui(const std::string& name) {
  return std::make_unique<GameObject>(name, std::make_unique<engine::RectTransform>());
}

// A bare root is enough here, since the shop tests look at the number of models and the stored
// ship level, not at geometry.
std::shared_ptr<engine::Template> Model(const std::string& name) {
  auto t = std::make_shared<engine::Template>();
  t->SetRoot(std::make_unique<GameObject>(name));
  return t;
}

// Scene ─┬─ Managers (CoinsManager, LevelManager)
//        ├─ Level (LevelController, UpgradeController) ── Ship (CargoContainer, Fuel, ShipModelController)
//        └─ Canvas ── Shop (UpgradeShipView) ─┬─ Hold, Tank, NextShip (Button, UiImage) each with a Price label
//                                              └─ HoldBar, TankBar (UiImage)
class ShopTest : public engine::testing::WorldTest {
 protected:
  // The store is opened before any test body runs, so a test can write stored levels and coins
  // ahead of Build.
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(Prefs::Store().OpenInMemory());
  }
  // The world goes down before the store closes, so whatever components do while being destroyed
  // still finds it open.
  void TearDown() override {
    WorldTest::TearDown();
    Prefs::Close();
  }

  // Stored levels and coins have to be set before this call, because the first prices, bars and
  // faces are worked out from them during it. The default of three models matches the two ship
  // prices: one for each step from a ship to the next.
  void Build(int models = 3) {
    auto data = std::make_shared<LevelData>();
    data->baseCargoCapacity = 10;
    data->baseFuelCapacity = 100;
    data->upgradeCargoCapacityValue = 5;
    data->upgradeFuelCapacityValue = 20;
    // A boost costs its base price plus the multiplier times its stored level. The hold at level 3
    // costs 100 + 50 x 3 = 250, the tank at level 3 costs 80 + 40 x 3 = 200.
    data->basePriceToCargoCapacityUpgrade = 100;
    data->multiplyPriceToCargoCapacitye = 50;
    data->basePriceToFuelCapacityUpgrade = 80;
    data->multiplyPriceToFuelCapacity = 40;
    // Indexed by the current ship level: leaving ship 0 costs 500, leaving ship 1 costs 900, and
    // level 2 has no entry.
    data->shipPrices = {500, 900};

    scene().BeginBuild();
    auto managers = std::make_unique<GameObject>("Managers");
    coins = &managers->AddComponent<CoinsManager>();
    managers->AddComponent<LevelManager>();

    auto canvas = Ui("Canvas");
    auto shop = Ui("Shop");
    view = &shop->AddComponent<UpgradeShipView>();
    view->outOfReachSprite = engine::AssetRef<engine::Sprite>(grey);
    // Fills the view's own fields through the two references. It adds to the shop through a
    // captured unique_ptr, so it must be called before the shop is moved into the canvas.
    auto button = [&](const char* name, engine::Ref<engine::Button>& b, engine::Ref<engine::TextLabel>& price) {
      auto g = Ui(name);
      auto& image = g->AddComponent<engine::UiImage>();
      // The face of a button whose price is within reach; the tests expect this same sprite back
      // once the coins suffice.
      image.SetSprite(orange);
      b = &g->AddComponent<engine::Button>();
      b->SetTargetGraphic(&image);
      auto p = Ui("Price");
      price = &p->AddComponent<engine::TextLabel>();
      g->AddChild(std::move(p));
      shop->AddChild(std::move(g));
    };
    button("Hold", view->_boostCapacityButton, view->_capacity);
    button("Tank", view->_boostFuelCostButton, view->_fuelSupply);
    button("NextShip", view->_buyNewShip, view->_newShip);
    // Walks over the addresses of the two view fields, so each bar lands in its field. Both
    // objects share one name and can only be told apart through those fields.
    for (auto* bar : {&view->capacity, &view->fuelSupply}) {
      auto g = Ui("Bar");
      *bar = &g->AddComponent<engine::UiImage>();
      shop->AddChild(std::move(g));
    }
    canvas->AddChild(std::move(shop));

    auto level = std::make_unique<GameObject>("Level");
    levelController = &level->AddComponent<LevelController>();
    levelController->levelDataSO = engine::AssetRef<LevelData>(data);
    // Even five models end at ship level 4, so this threshold lies well beyond them. The level
    // gets no gate or relocation trigger here.
    levelController->levelToRelocate = 99;
    auto ship = std::make_unique<GameObject>("Ship");
    hold = &ship->AddComponent<CargoContainer>();
    hold->levelController = levelController;
    tank = &ship->AddComponent<Fuel>();
    tank->levelController = levelController;
    ships = &ship->AddComponent<ShipModelController>();
    // The model count fixes the last ship level: three models make level 2 the last.
    for (int i = 0; i < models; ++i) ships->ships.emplace_back(Model("Model" + std::to_string(i)));
    ships->levelController = levelController;
    controller = &level->AddComponent<UpgradeController>();
    controller->_cargoContainer = hold;
    controller->_fuel = tank;
    controller->_shipModelController = ships;
    controller->levelController = levelController;
    levelController->_upgradeController = controller;
    // Moving the unique_ptr hands over ownership but leaves the ship where it is in memory, so the
    // component pointers taken above stay valid.
    level->AddChild(std::move(ship));

    // The panel before the level: the shop takes it when the level is created.
    scene().Adopt(std::move(managers));
    scene().Adopt(std::move(canvas));
    scene().Adopt(std::move(level));
    scene().EndBuild();
    // The tank gets its size in its first frame, so one must pass before a test reads capacities.
    engine::testing::RunFrames(1);
  }

  engine::Button& HoldButton() { return *view->_boostCapacityButton; }
  engine::Button& TankButton() { return *view->_boostFuelCostButton; }
  engine::Button& ShipButton() { return *view->_buyNewShip; }
  // Reads the stored balance rather than asking CoinsManager, so a purchase counts only once it
  // has reached the store.
  int Balance() { return Prefs::GetInt("CoinsCount", 0); }
  // The cast holds because Build gives each button a UiImage as its target graphic. The result is
  // compared by address with the orange and grey sprites.
  engine::Sprite* Face(engine::Button& b) { return static_cast<engine::UiImage*>(b.TargetGraphic())->GetSprite(); }

  // Held by the fixture, not the scene, so the addresses stay the same when a test resets the
  // world and builds again.
  std::shared_ptr<engine::Sprite> orange = std::make_shared<engine::Sprite>();
  std::shared_ptr<engine::Sprite> grey = std::make_shared<engine::Sprite>();
  // These point into the scene built last. After ResetWorld they must not be used until Build has
  // set them again.
  CoinsManager* coins = nullptr;
  UpgradeShipView* view = nullptr;
  LevelController* levelController = nullptr;
  UpgradeController* controller = nullptr;
  CargoContainer* hold = nullptr;
  Fuel* tank = nullptr;
  ShipModelController* ships = nullptr;
};

// Only the hold has a stored level, so the tank is priced at level 0 with its base of 80. A bar
// shows the level out of ten: 3 / 10 = 0.3.
TEST_F(ShopTest, PricesAndBarsComeFromTheBalanceAndTheStoredLevels) {
  Prefs::SetInt("LEVEL_CARGO", 3);
  Build();
  EXPECT_EQ(view->_capacity->Text(), "250");  // 100 + 50 x 3
  EXPECT_EQ(view->_fuelSupply->Text(), "80");
  EXPECT_EQ(view->_newShip->Text(), "500");
  EXPECT_NEAR(view->capacity->FillAmount(), 0.3f, 1e-6);
  EXPECT_EQ(view->fuelSupply->FillAmount(), 0.f);
  // The level took the shop's panel and hid it until a port is reached.
  EXPECT_EQ(levelController->_upgradeShipMenu.Get(), &view->gameObject());
  EXPECT_FALSE(view->gameObject().ActiveSelf());
}

TEST_F(ShopTest, EachBoostTakesExactlyItsPriceOrNothingWhenShort) {
  struct Case {
    const char* boost;
    int balance;
    bool bought;
  };
  // Each boost is tried with exactly its price and with one coin less, which pins the comparison
  // at the boundary.
  const Case cases[] = {{"hold", 250, true}, {"hold", 249, false}, {"tank", 80, true}, {"tank", 79, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boost << " with " << c.balance);
    Prefs::SetInt("LEVEL_CARGO", 3);
    Prefs::SetInt("CoinsCount", c.balance);
    Build();
    view->ShowUpgradeShipMenu();
    bool isHold = std::string(c.boost) == "hold";
    const char* key = isHold ? "LEVEL_CARGO" : "LEVEL_FUEL";
    int before = Prefs::GetInt(key, 0);
    // The face is checked before the press, because a purchase leaves 0 coins and the next price
    // out of reach.
    EXPECT_EQ(Face(isHold ? HoldButton() : TankButton()), c.bought ? orange.get() : grey.get());
    EXPECT_TRUE((isHold ? HoldButton() : TankButton()).Press());  // a short purchase still takes the tap
    EXPECT_EQ(Prefs::GetInt(key, 0), before + (c.bought ? 1 : 0));
    EXPECT_EQ(Balance(), c.bought ? 0 : c.balance);
    if (isHold) {
      // At level 4 the price is 100 + 50 x 4 = 300 and the hold takes 10 + 5 x 4 = 30, against 25
      // at level 3.
      EXPECT_EQ(view->_capacity->Text(), c.bought ? "300" : "250");
      EXPECT_EQ(hold->GetMaxAmountCargo(), c.bought ? 30 : 25);
      EXPECT_NEAR(view->capacity->FillAmount(), c.bought ? 0.4f : 0.3f, 1e-6);
    } else {
      EXPECT_EQ(view->_fuelSupply->Text(), c.bought ? "120" : "80");
      // One tank level adds 20 to the base of 100.
      EXPECT_EQ(tank->MaxFuelReserve(), c.bought ? 120.f : 100.f);
    }
    EXPECT_EQ(ships->ShipLevel(), 0);
    engine::testing::ResetWorld();
    // The last case expects the tank at level 0 again although the one before bought a level, so
    // each case starts from a newly opened store.
    Prefs::Store().OpenInMemory();
  }
}

TEST_F(ShopTest, BoostAtItsTopLevelTakesNothingAndKeepsItsButton) {
  Prefs::SetInt("LEVEL_CARGO", 10);
  // Level 10 would be priced at 100 + 50 x 10 = 600, so these coins would cover it and only the
  // level cap can refuse the purchase.
  Prefs::SetInt("CoinsCount", 10000);
  Build();
  view->ShowUpgradeShipMenu();
  HoldButton().Press();
  EXPECT_EQ(Prefs::GetInt("LEVEL_CARGO"), 10);
  EXPECT_EQ(Balance(), 10000);
  EXPECT_TRUE(HoldButton().gameObject().ActiveSelf());
  EXPECT_EQ(Face(HoldButton()), grey.get());  // out of reach for good
  EXPECT_EQ(view->capacity->FillAmount(), 1.f);
}

TEST_F(ShopTest, NextShipStoresTheShipAndTheNextLevelAndReloads) {
  Prefs::SetInt("CoinsCount", 600);
  Prefs::SetInt("CurrentLevel", 4);
  Build();
  view->ShowUpgradeShipMenu();
  engine::LogCapture log;  // no scene list here: the reload shows as the loader's refusal of scene 0
  ShipButton().Press();
  EXPECT_EQ(Prefs::GetInt("ShipLevel"), 1);
  EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 5);
  EXPECT_EQ(Balance(), 100);
  EXPECT_TRUE(log.Contains("there is no scene 0 in the scene list"));
  // The refused reload leaves this scene standing, so the label can be seen moving on to the price
  // at ship level 1.
  EXPECT_EQ(view->_newShip->Text(), "900");
}

TEST_F(ShopTest, NextShipShortOfCoinsChangesNothing) {
  // One coin short of the first ship's 500. Neither stored level may move, and no reload may be
  // tried.
  Prefs::SetInt("CoinsCount", 499);
  Prefs::SetInt("CurrentLevel", 4);
  Build();
  view->ShowUpgradeShipMenu();
  engine::LogCapture log;
  ShipButton().Press();
  EXPECT_EQ(Prefs::GetInt("ShipLevel", 0), 0);
  EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 4);
  EXPECT_EQ(Balance(), 499);
  EXPECT_FALSE(log.Contains("scene 0"));
}

TEST_F(ShopTest, TheLastShipHidesItsButton) {
  // With three models, level 2 is the last. The button is already hidden after Build, without the
  // menu being shown.
  Prefs::SetInt("ShipLevel", 2);
  Build(/*models=*/3);
  EXPECT_FALSE(ShipButton().gameObject().ActiveSelf());
}

// The menu is never shown here: the faces follow each change of the balance by themselves. The
// tank costs 80, so 80 coins turn it orange and 79 turn it grey again.
TEST_F(ShopTest, OutOfReachButtonsTurnGreyAndBackAsTheBalanceMoves) {
  Build();
  EXPECT_EQ(Face(TankButton()), grey.get());
  coins->AddMoney(80);
  EXPECT_EQ(Face(TankButton()), orange.get());
  EXPECT_EQ(Face(HoldButton()), grey.get());  // 100 is still out of reach
  EXPECT_TRUE(coins->SpendMoney(1));
  EXPECT_EQ(Face(TankButton()), grey.get());
}

TEST_F(ShopTest, UnsoundStoredLevelsArePricedAsTheNearestSoundOnes) {
  struct Case {
    int cargo, fuel;
    const char *cargoPrice, *fuelPrice;
  };
  // Levels are brought into 0-10 before pricing: -5 counts as 0 and costs 100, while both huge
  // values count as 10 and cost 600 and 80 + 40 x 10 = 480. The sound tank level 3 keeps its price
  // of 200.
  const Case cases[] = {{-5, 3, "100", "200"}, {1000000000, std::numeric_limits<int32_t>::max(), "600", "480"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cargo);
    Prefs::SetInt("LEVEL_CARGO", c.cargo);
    Prefs::SetInt("LEVEL_FUEL", c.fuel);
    Prefs::SetInt("CoinsCount", 1000000);
    // Capturing starts before Build because the message about the stored level is logged while the
    // scene is built.
    engine::LogCapture log;
    Build();
    EXPECT_EQ(view->_capacity->Text(), c.cargoPrice);
    EXPECT_EQ(view->_fuelSupply->Text(), c.fuelPrice);
    if (c.fuel > 10) {
      EXPECT_TRUE(log.Contains("stored \"LEVEL_FUEL\" is 2147483647, outside 0-10"));
    }
    view->ShowUpgradeShipMenu();
    TankButton().Press();  // at the top after mending: nothing bought, nothing broken
    // In the first case the tank is at a sound level 3, so the press does buy and takes 200.
    EXPECT_EQ(Balance(), c.fuel > 10 ? 1000000 : 1000000 - 200);
    engine::testing::ResetWorld();
    Prefs::Store().OpenInMemory();
  }
}

// A stored ship level past the models reads as the last model everywhere: the shop sells nothing
// more and the ship shows its last hull.
TEST_F(ShopTest, AHugeStoredShipLevelIsTheLastShip) {
  Prefs::SetInt("ShipLevel", std::numeric_limits<int32_t>::max());
  Prefs::SetInt("CoinsCount", 100000);
  Build();
  // The size is cast to a signed type before 1 is taken off, which keeps the comparison with the
  // ship level signed.
  EXPECT_EQ(ships->ShipLevel(), static_cast<int32_t>(ships->ships.size()) - 1);
  EXPECT_TRUE(ships->ShipIsMaximized());
  view->ShowUpgradeShipMenu();
  ShipButton().Press();
  EXPECT_EQ(Balance(), 100000);
}

TEST_F(ShopTest, AShipLevelPastThePriceListIsNotSold) {
  Prefs::SetInt("ShipLevel", 2);
  Prefs::SetInt("CoinsCount", 100000);
  engine::LogCapture log;
  // Level 2 is not the last of five models, so the ship is not maximized; what stops the sale is
  // the price list, which ends at index 1.
  Build(/*models=*/5);  // five models but two prices
  EXPECT_TRUE(log.Contains("no price for ship level 2"));
  view->ShowUpgradeShipMenu();
  ShipButton().Press();
  EXPECT_EQ(Prefs::GetInt("ShipLevel"), 2);
  EXPECT_EQ(Balance(), 100000);
}

}  // namespace
