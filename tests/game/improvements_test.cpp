// The two improvements and their widgets, and the debug buttons that only debug mode shows.
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "game/core/game_manager.h"
#include "game/economy/coins_manager.h"
#include "game/economy/money_text.h"
#include "game/shipyard/improvement_widgets.h"
#include "game/economy/purchases_manager.h"
#include "support/world.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::Prefs;

class ImprovementsTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // A fatal failure here keeps the test body from running, so no test works on a store that did
    // not open.
    ASSERT_TRUE(Prefs::Store().OpenInMemory());
  }
  void TearDown() override {
    // The world goes first, so a component that touches `Prefs` while it is being destroyed still
    // finds the store open.
    WorldTest::TearDown();
    Prefs::Close();
  }

  // Root (CoinsManager, PurchasesManager, GameManager) ─┬─ Buy (Button, UiImage, ImprovementBuyButton)
  //                                                      ├─ Level (label), Price (label)
  //                                                      ├─ More, Reset (debug buttons)
  //                                                      └─ Money (label, MoneyText: the HUD counter)
  void Build(bool debugMode = false, int override0 = -1, int override1 = -1, bool isFirst = true) {
    scene().BeginBuild();
    auto root = std::make_unique<GameObject>("Root");
    coins = &root->AddComponent<CoinsManager>();
    purchases = &root->AddComponent<PurchasesManager>();
    auto& game = root->AddComponent<GameManager>();
    auto data = std::make_shared<DataInstaller>();
    data->DebugMode = debugMode;
    game.dataInstaller = engine::AssetRef<DataInstaller>(data);
    auto overrides = std::make_shared<OverridesInstaller>();
    overrides->Improvement0Level = override0;
    overrides->Improvement1Level = override1;
    game.overridesInstaller = engine::AssetRef<OverridesInstaller>(overrides);

    auto buy = std::make_unique<GameObject>("Buy", std::make_unique<engine::RectTransform>());
    button = &buy->AddComponent<engine::Button>();
    image = &buy->AddComponent<engine::UiImage>();
    image->SetSprite(normal);
    buyButton = &buy->AddComponent<ImprovementBuyButton>();
    buyButton->isFirst = isFirst;
    buyButton->notActiveSprite = engine::AssetRef<engine::Sprite>(grey);
    auto level = std::make_unique<GameObject>("Level", std::make_unique<engine::RectTransform>());
    levelLabel = &level->AddComponent<engine::TextLabel>();
    level->AddComponent<ImprovementLevelText>().isFirst = isFirst;
    auto price = std::make_unique<GameObject>("Price", std::make_unique<engine::RectTransform>());
    priceLabel = &price->AddComponent<engine::TextLabel>();
    price->AddComponent<ImprovementPriceText>().isFirst = isFirst;
    auto more = std::make_unique<GameObject>("More");
    moreDebug = &more->AddComponent<MoreMonyDebug>();
    auto reset = std::make_unique<GameObject>("Reset");
    resetButton = &reset->AddComponent<ResetButton>();
    auto money = std::make_unique<GameObject>("Money", std::make_unique<engine::RectTransform>());
    moneyLabel = &money->AddComponent<engine::TextLabel>();
    coins->_moneyText = &money->AddComponent<MoneyText>();
    for (auto* child : {&buy, &level, &price, &more, &reset, &money}) root->AddChild(std::move(*child));
    scene().Adopt(std::move(root));
    scene().EndBuild();
    engine::testing::RunFrames(1);
  }

  std::shared_ptr<engine::Sprite> normal = std::make_shared<engine::Sprite>();
  std::shared_ptr<engine::Sprite> grey = std::make_shared<engine::Sprite>();
  CoinsManager* coins = nullptr;
  PurchasesManager* purchases = nullptr;
  engine::Button* button = nullptr;
  engine::UiImage* image = nullptr;
  ImprovementBuyButton* buyButton = nullptr;
  engine::TextLabel *levelLabel = nullptr, *priceLabel = nullptr, *moneyLabel = nullptr;
  MoreMonyDebug* moreDebug = nullptr;
  ResetButton* resetButton = nullptr;
};

TEST_F(ImprovementsTest, BuyButtonFollowsTheBalanceAndBuysOneLevel) {
  Prefs::SetInt("CoinsCount", 9);
  Build();
  EXPECT_FALSE(button->Interactable());
  EXPECT_EQ(image->GetSprite(), grey.get());
  buyButton->BuyClick();  // short: nothing, even when called past the disabled button
  EXPECT_EQ(Prefs::GetInt("Improvement0Level"), 0);
  EXPECT_EQ(Prefs::GetInt("CoinsCount"), 9);

  coins->AddMoney(1);  // 10: the balance subscription enables it
  EXPECT_TRUE(button->Interactable());
  EXPECT_EQ(image->GetSprite(), normal.get());
  EXPECT_TRUE(button->Press());
  buyButton->BuyClick();
  EXPECT_EQ(Prefs::GetInt("Improvement0Level"), 1);
  EXPECT_EQ(Prefs::GetInt("CoinsCount"), 0);
  EXPECT_FALSE(button->Interactable());                   // disabled again through the balance
  EXPECT_EQ(Prefs::GetInt("Improvement1Level", -7), -7);  // the other improvement is untouched
}

// The HUD counter follows the stored balance through every way it changes, at once (a purchase used
// to leave the old balance on screen until the next coin).
TEST_F(ImprovementsTest, TheCoinCounterShowsEveryNewBalanceAtOnce) {
  Prefs::SetInt("CoinsCount", 25);
  Build();
  EXPECT_EQ(moneyLabel->Text(), "25");
  buyButton->BuyClick();  // the first level costs 10
  ASSERT_EQ(Prefs::GetInt("Improvement0Level"), 1);
  EXPECT_EQ(moneyLabel->Text(), "15");
  CoinsManager::AddToStore(7, "the test");  // coins owed as a scene goes, with the manager still there
  EXPECT_EQ(moneyLabel->Text(), "22");
  EXPECT_TRUE(coins->SpendMoney(2));
  EXPECT_EQ(moneyLabel->Text(), "20");
  EXPECT_EQ(Prefs::GetInt("CoinsCount"), 20);
}

TEST_F(ImprovementsTest, LabelsShowTheLevelFromOneAndThePrice) {
  // Stored levels count from zero, shown ones from one: 4 reads as 5.
  Prefs::SetInt("Improvement1Level", 4);
  Build(false, -1, -1, /*isFirst=*/false);
  // No language is loaded here, so the key shows as itself.
  EXPECT_EQ(levelLabel->Text(), "improvement.level 5");
  EXPECT_EQ(priceLabel->Text(), "10");
  // No frame runs between the change and the check, so the label has to update from the value's
  // own notification.
  purchases->Improvement1Price.SetValue(25);
  EXPECT_EQ(priceLabel->Text(), "25");
  purchases->Improvement1Level.SetValue(5);
  EXPECT_EQ(levelLabel->Text(), "improvement.level 6");
}

TEST_F(ImprovementsTest, OverridesForceOnlyTheLevelsTheyName) {
  Prefs::SetInt("Improvement1Level", 2);
  Build(false, /*override0=*/3, /*override1=*/-1);
  EXPECT_EQ(Prefs::GetInt("Improvement0Level"), 3);
  EXPECT_EQ(Prefs::GetInt("Improvement1Level"), 2);
}

TEST_F(ImprovementsTest, UnsoundStoredLevelIsReadAsTheNearestSoundOne) {
  Prefs::SetInt("Improvement0Level", -3);
  // The capture has to exist before Build, since the message is logged while the stored level is
  // being read.
  engine::LogCapture log;
  Build();
  EXPECT_EQ(levelLabel->Text(), "improvement.level 1");
  EXPECT_TRUE(log.Contains("stored \"Improvement0Level\": level -3 is outside"));
  EXPECT_EQ(Prefs::GetInt("Improvement0Level"), 0);
}

TEST_F(ImprovementsTest, DebugButtonsShowOnlyInDebugMode) {
  Build(/*debugMode=*/false);
  EXPECT_FALSE(moreDebug->gameObject().ActiveSelf());
  EXPECT_FALSE(resetButton->gameObject().ActiveSelf());
  // From here until the second Build the fixture's pointers refer to destroyed objects.
  engine::testing::ResetWorld();
  Prefs::Store().OpenInMemory();

  Prefs::SetInt("CoinsCount", 5);
  Build(/*debugMode=*/true);
  EXPECT_TRUE(moreDebug->gameObject().ActiveSelf());
  EXPECT_TRUE(resetButton->gameObject().ActiveSelf());
  moreDebug->OnClick();
  // One click adds 500: 5 + 500.
  EXPECT_EQ(Prefs::GetInt("CoinsCount"), 505);
  Prefs::SetInt("CurrentLevel", 2);
  engine::LogCapture log;
  resetButton->OnClick();  // no scene list here: the request for scene 0 shows as the refusal
  EXPECT_TRUE(log.Contains("there is no scene 0 in the scene list"));
  EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 2);
}

}  // namespace
