// The coin balance and the two coin flights: spending never goes below zero, a delivery pays one
// coin's worth per landing (or everything at once when instant), bursts share their reward exactly,
// and an unsound stored balance is mended rather than trusted.
#include "engine/core/log.h"
#include "engine/pool/pools.h"
#include "engine/prefs/prefs.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/core/game_manager.h"
#include "game/economy/coin_mover.h"
#include "game/economy/coins_manager.h"
#include "game/economy/coins_take_ui_manager.h"
#include "game/economy/coins_take_world_manager.h"
#include "game/economy/money_text.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using engine::GameObject;
using engine::Prefs;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;

std::shared_ptr<engine::Template> MakeCoinTemplate(bool withMover, float speed = 600) {
  auto root = std::make_unique<GameObject>("Coin", std::make_unique<RectTransform>());
  if (withMover) root->AddComponent<CoinMover>().speed = speed;
  auto t = std::make_shared<engine::Template>();
  t->SetRoot(std::move(root));
  return t;
}

class CoinsTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(Prefs::Store().OpenInMemory());
  }
  void TearDown() override {
    WorldTest::TearDown();
    Prefs::Close();
  }

  // Canvas ─┬─ Hud ─┬─ Money (label, MoneyText)
  //         │       └─ CoinIcon at (400, 900)
  //         ├─ Flying (parent of world coins)
  //         └─ Managers (CoinsManager, CoinsTakeWorldManager, CoinsTakeUIManager[, GameManager])
  void Build(bool instant = false, bool withGameManager = true) {
    scene().BeginBuild();
    auto canvas = std::make_unique<GameObject>("Canvas", std::make_unique<RectTransform>());
    auto money = std::make_unique<GameObject>("Money", std::make_unique<RectTransform>());
    label = &money->AddComponent<engine::TextLabel>();
    moneyText = &money->AddComponent<MoneyText>();
    auto icon = std::make_unique<GameObject>("CoinIcon", std::make_unique<RectTransform>());
    icon->transform().SetPosition(Vec3(400, 900, 0));
    iconRect = static_cast<RectTransform*>(&icon->transform());
    auto flying = std::make_unique<GameObject>("Flying", std::make_unique<RectTransform>());
    flyingParent = &flying->transform();
    auto managers = std::make_unique<GameObject>("Managers");
    coins = &managers->AddComponent<CoinsManager>();
    coins->_moneyText = moneyText;
    coins->moneyImage = iconRect;
    world = &managers->AddComponent<CoinsTakeWorldManager>();
    world->coinTemplate = engine::AssetRef<engine::Template>(MakeCoinTemplate(false));
    world->_parent = flyingParent;
    ui = &managers->AddComponent<CoinsTakeUIManager>();
    ui->coinTemplate = engine::AssetRef<engine::Template>(MakeCoinTemplate(true));
    ui->toPoint = iconRect;
    ui->parent = static_cast<RectTransform*>(flyingParent);
    if (withGameManager) {
      auto data = std::make_shared<DataInstaller>();
      data->InstantAccruedMoney = instant;
      managers->AddComponent<GameManager>().dataInstaller = engine::AssetRef<DataInstaller>(data);
    }
    canvas->AddChild(std::move(money));
    canvas->AddChild(std::move(icon));
    canvas->AddChild(std::move(flying));
    canvas->AddChild(std::move(managers));
    scene().Adopt(std::move(canvas));
    scene().EndBuild();
    engine::Pools::Create(CoinsTakeWorldManager::kPool, nullptr, nullptr);
    engine::Pools::Create(CoinsTakeUIManager::kPool, nullptr, nullptr);
  }

  int Stored() { return Prefs::GetInt(CoinsManager::kCoinsKey, 0); }
  int FlyingCoins() const { return flyingParent->ChildCount(); }

  CoinsManager* coins = nullptr;
  CoinsTakeWorldManager* world = nullptr;
  CoinsTakeUIManager* ui = nullptr;
  MoneyText* moneyText = nullptr;
  engine::TextLabel* label = nullptr;
  RectTransform* iconRect = nullptr;
  engine::Transform* flyingParent = nullptr;
};

TEST_F(CoinsTest, SpendMoneyTakesOnlyWhatTheBalanceCovers) {
  struct Case {
    int balance, price;
    bool bought;
    int after;
  };
  const Case cases[] = {
      {100, 100, true, 0},                                                                   // the whole balance may be spent
      {100, 101, false, 100}, {100, 0, true, 100}, {0, 1, false, 0}, {100, -5, false, 100},  // a negative price would be a gift
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.balance << " - " << c.price);
    Prefs::SetInt(CoinsManager::kCoinsKey, c.balance);
    Build();
    engine::testing::RunFrames(1);
    EXPECT_EQ(label->Text(), std::to_string(c.balance));  // shown before the first frame
    EXPECT_EQ(coins->SpendMoney(c.price), c.bought);
    EXPECT_EQ(Stored(), c.after);
    EXPECT_EQ(label->Text(), std::to_string(c.after));
    engine::testing::ResetWorld();
  }
}

TEST_F(CoinsTest, AddMoneyStoresAndShowsAndNeverWrapsOrGoesNegative) {
  Build();
  engine::testing::RunFrames(1);
  coins->AddMoney(250);
  EXPECT_EQ(Stored(), 250);
  EXPECT_EQ(label->Text(), "250");
  coins->AddMoney(-1000);
  EXPECT_EQ(Stored(), 0);
  coins->AddMoney(std::numeric_limits<int32_t>::max());
  coins->AddMoney(10);
  EXPECT_EQ(Stored(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(label->Text(), "2147483647");
}

TEST_F(CoinsTest, NegativeStoredBalanceIsReadAsZeroWithAWarning) {
  Prefs::SetInt(CoinsManager::kCoinsKey, -40);
  engine::LogCapture log;
  Build();
  engine::testing::RunFrames(1);
  EXPECT_TRUE(log.Contains("stored \"CoinsCount\": coin balance -40 is negative; read as 0"));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_EQ(label->Text(), "0");
  EXPECT_EQ(Stored(), 0);  // mended in the store, so the next start says nothing
  EXPECT_FALSE(coins->SpendMoney(1));
}

TEST_F(CoinsTest, DeliveryPaysEachCoinAsItLands) {
  Build(/*instant=*/false);
  engine::testing::RunFrames(1);
  // 4 boxes at 25, one coin every 0.5 s: landings at 1.5, 2, 2.5 and 3 s after the call.
  world->SpawnCoins(Vec3(10, 0, 5), 25, 0.5f, 4, 5, 10);
  EXPECT_EQ(CoinsTakeWorldManager::CoinsInFlight(), 4);
  engine::testing::RunFrames(60, 1.f / 60.f);  // 1 s: two coins in the air, none landed
  EXPECT_EQ(Stored(), 0);
  EXPECT_EQ(FlyingCoins(), 2);
  engine::testing::RunFrames(33, 1.f / 60.f);  // 1.55 s
  EXPECT_EQ(Stored(), 25);
  EXPECT_EQ(label->Text(), "25");
  engine::testing::RunFrames(120, 1.f / 60.f);  // 3.55 s
  EXPECT_EQ(Stored(), 100);
  EXPECT_EQ(label->Text(), "100");
  EXPECT_EQ(FlyingCoins(), 0);  // landed coins are destroyed, not kept in the pool
  EXPECT_EQ(CoinsTakeWorldManager::CoinsInFlight(), 0);
}

TEST_F(CoinsTest, InstantDeliveryPaysAtOnceAndTheLandingsPayNothing) {
  Build(/*instant=*/true);
  engine::testing::RunFrames(1);
  world->SpawnCoins(Vec3(0), 25, 0.25f, 4, 5, 10);
  EXPECT_EQ(Stored(), 100);
  EXPECT_EQ(label->Text(), "100");
  engine::testing::RunFrames(40);
  EXPECT_GT(FlyingCoins(), 0);  // the coins still fly
  engine::testing::RunFrames(200);
  EXPECT_EQ(FlyingCoins(), 0);
  EXPECT_EQ(Stored(), 100);
}

TEST_F(CoinsTest, WorldCoinsFlyToTheIconAndStillPayWithoutATemplate) {
  Build();
  engine::testing::RunFrames(1);
  world->SpawnCoins(Vec3(100, 200, 0), 7, 0.1f, 1, 5, 10);
  engine::testing::RunFrames(7);  // the coin has left
  ASSERT_EQ(FlyingCoins(), 1);
  engine::Ref<engine::Transform> coin(flyingParent->GetChild(0));
  engine::testing::RunFrames(55);  // nearly the whole second: within a few pixels of the icon
  ASSERT_TRUE(coin.IsAlive());
  EXPECT_NEAR(coin->Position().x, 400, 5);
  EXPECT_NEAR(coin->Position().y, 900, 5);
  EXPECT_EQ(Stored(), 0);
  engine::testing::RunFrames(6);
  EXPECT_FALSE(coin.IsAlive()) << "landed and destroyed";
  EXPECT_EQ(Stored(), 7);

  world->coinTemplate = {};  // a broken template must not swallow the delivery
  world->SpawnCoins(Vec3(0), 7, 0.1f, 2, 5, 10);
  engine::testing::RunFrames(20);
  EXPECT_EQ(Stored(), 21);
}

TEST_F(CoinsTest, ASceneThatGoesMidDeliveryStillPaysItsCoins) {
  Build();
  engine::testing::RunFrames(1);
  world->SpawnCoins(Vec3(0), 25, 0.5f, 4, 5, 10);
  engine::testing::RunFrames(93);  // 1.55 s: one landed, one in the air, two still to leave
  ASSERT_EQ(Stored(), 25);
  EXPECT_EQ(CoinsTakeWorldManager::CoinsInFlight(), 3);
  scene().Clear();  // the next ship was bought: the level reloads
  EXPECT_EQ(Stored(), 100);
  EXPECT_EQ(CoinsTakeWorldManager::CoinsInFlight(), 0);
  engine::testing::RunFrames(200);  // the old run spawns and pays nothing more
  EXPECT_EQ(Stored(), 100);
}

TEST_F(CoinsTest, BurstSharesItsRewardExactly) {
  struct Case {
    int reward, count, paid;
  };
  const Case cases[] = {{10, 3, 10}, {0, 10, 0}, {10, 0, 0}, {7, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reward << " over " << c.count);
    Build();
    engine::testing::RunFrames(1);
    ui->GetManyCoinsInScreen(Vec2(100, 100), c.reward, c.count, 150);
    auto movers = flyingParent->gameObject().GetComponentsInChildren<CoinMover>();
    ASSERT_EQ(static_cast<int>(movers.size()), c.count);
    if (c.reward == 10 && c.count == 3) {
      EXPECT_EQ(movers[0]->countReward, 3);
      EXPECT_EQ(movers[1]->countReward, 3);
      EXPECT_EQ(movers[2]->countReward, 4);
    }
    for (CoinMover* m : movers) {
      EXPECT_TRUE(m->IsFlying());
      Vec3 p = m->transform().Position();  // scattered within the radius around the point
      EXPECT_LE(std::abs(p.x - 100), 150.01f);
      EXPECT_LE(std::abs(p.y - 100), 150.01f);
    }
    engine::testing::RunFrames(180);  // 600 px/s: every coin is home within 3 s
    EXPECT_EQ(Stored(), c.paid);
    EXPECT_EQ(label->Text(), std::to_string(c.paid));                                     // the counter follows every landing
    EXPECT_EQ(engine::Pools::Get(CoinsTakeUIManager::kPool)->AvailableCount(), c.count);  // back in the pool
    engine::testing::ResetWorld();
    engine::Prefs::Store().OpenInMemory();
  }
}

TEST_F(CoinsTest, ScreenCoinLandsInTheFrameItsStepReachesThePoint) {
  Build();
  engine::testing::RunFrames(1);
  ui->GetManyCoinsInScreen(Vec2(395, 900), 5, 1, 0);  // 5 px from the icon
  CoinMover* mover = flyingParent->gameObject().GetComponentInChildren<CoinMover>(true);
  ASSERT_NE(mover, nullptr);
  mover->speed = 60;  // one step of 1/60 s covers 1 px
  engine::testing::RunFrames(4);
  EXPECT_EQ(Stored(), 0);
  EXPECT_TRUE(mover->IsFlying());
  mover->speed = 600;  // 10 px in one step: lands now, not snapped first
  engine::testing::RunFrames(1);
  EXPECT_EQ(Stored(), 5);
  EXPECT_FALSE(mover->gameObject().ActiveSelf());
  // Back from the pool, a coin flies again from MoveAt only.
  ui->GetManyCoinsInScreen(Vec2(0, 0), 1, 1, 0);
  EXPECT_TRUE(mover->gameObject().ActiveSelf());
  EXPECT_TRUE(mover->IsFlying());
}

}  // namespace
