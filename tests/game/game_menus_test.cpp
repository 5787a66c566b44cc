// The level's menus: tap to start, the win text, the revive countdown, the next-level panel and the
// conveyor that shows menus one after another.
//
// Sections: tap to start · the win text · the revive countdown · the menu conveyor · the next-level
// panel and its exits.
#include "engine/core/log.h"
#include "engine/pool/pools.h"
#include "engine/prefs/prefs.h"
#include "engine/serialize/scene_file.h"
#include "engine/serialize/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "game/core/event_manager.h"
#include "game/economy/coin_mover.h"
#include "game/economy/coins_manager.h"
#include "game/economy/coins_take_ui_manager.h"
#include "game/menus/end_game_lose_menu.h"
#include "game/menus/end_game_win_menu.h"
#include "game/menus/gameplay_menu.h"
#include "game/menus/gui_conveyor.h"
#include "game/menus/gui_manager.h"
#include "game/menus/next_level_panel.h"
#include "game/menus/revive_menu.h"
#include "game/menus/revive_timer.h"
#include "game/menus/start_game_menu.h"
#include "game/menus/tap_to_start_button.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::RectTransform;
using Menus::GUIManager;

class UnknownMenu : public Menus::UIMenu {};  // a class no scene places

// The caller owns the new object until it is handed to AddChild or Adopt. Moving the unique_ptr
// leaves the object where it is, so raw pointers to its components, taken before the move, still
// hold afterwards.
std::unique_ptr<GameObject> UiObject(const std::string& name, bool active = true) {
  auto g = std::make_unique<GameObject>(name, std::make_unique<RectTransform>());
  g->SetActive(active);
  return g;
}

// Canvas ─┬─ (GUIManager, GUIConveyor)
//         ├─ StartGameMenu ── TapToStart      (open)
//         ├─ GameplayMenu, EndGameWinMenu (label), EndGameLoseMenu, ReviveMenu (timer)   (closed)
class GameMenusTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // A failed ASSERT in SetUp skips the test body, so no test runs without the in-memory store.
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
    // The menus are wired to their label, timer and fill image between BeginBuild and EndBuild, so
    // none of these references is still empty when the build ends.
    scene().BeginBuild();
    auto canvas = UiObject("Canvas");
    auto& manager = canvas->AddComponent<GUIManager>();
    conveyor = &canvas->AddComponent<GUIConveyor>();
    auto start = UiObject("StartGameMenu");
    startMenu = &start->AddComponent<StartGameMenu>();
    auto tap = UiObject("TapToStart");
    tapButton = &tap->AddComponent<TapToStartButton>();
    start->AddChild(std::move(tap));
    auto gameplay = UiObject("GameplayMenu", false);
    gameplayMenu = &gameplay->AddComponent<GameplayMenu>();
    auto win = UiObject("EndGameWinMenu", false);
    winMenu = &win->AddComponent<EndGameWinMenu>();
    winLabel = &win->AddComponent<engine::TextLabel>();
    winMenu->randomizeText = winLabel;
    auto lose = UiObject("EndGameLoseMenu", false);
    loseMenu = &lose->AddComponent<EndGameLoseMenu>();
    auto revive = UiObject("ReviveMenu", false);
    reviveMenu = &revive->AddComponent<ReviveMenu>();
    auto timerObject = UiObject("Timer");
    timer = &timerObject->AddComponent<ReviveTimer>();
    timerText = &timerObject->AddComponent<engine::TextLabel>();
    auto fillObject = UiObject("Fill");
    fill = &fillObject->AddComponent<engine::UiImage>();
    timer->timeText = timerText;
    timer->fillImage = fill;
    reviveMenu->reviveTimer = timer;
    // Children are attached from the inside out: the fill goes into the timer, the timer into the
    // revive menu, and the menu into the canvas. Once moved from, a unique_ptr is null, so a
    // parent handed on too early could take no more children.
    timerObject->AddChild(std::move(fillObject));
    revive->AddChild(std::move(timerObject));
    // The five pointers have different types, so the list has to name Component* as their common
    // one. UnknownMenu is left out on purpose: the conveyor test for an unknown menu relies on the
    // manager not having it.
    for (engine::Component* m : std::initializer_list<engine::Component*>{startMenu, gameplayMenu, winMenu, loseMenu, reviveMenu})
      manager.prebakeCashedListUI.emplace_back(m);
    canvas->AddChild(std::move(start));
    canvas->AddChild(std::move(gameplay));
    canvas->AddChild(std::move(win));
    canvas->AddChild(std::move(lose));
    canvas->AddChild(std::move(revive));
    scene().Adopt(std::move(canvas));
    scene().EndBuild();
  }
  // The world goes first, while the prefs store is still open, so that anything reading or saving
  // prefs during teardown still finds it.
  void TearDown() override {
    WorldTest::TearDown();
    engine::Prefs::Close();
  }

  // These pointers own nothing; the objects belong to the scene after Adopt. A test that makes a
  // component remove itself must not use its pointer afterwards.
  StartGameMenu* startMenu = nullptr;
  GameplayMenu* gameplayMenu = nullptr;
  EndGameWinMenu* winMenu = nullptr;
  engine::TextLabel* winLabel = nullptr;
  EndGameLoseMenu* loseMenu = nullptr;
  ReviveMenu* reviveMenu = nullptr;
  ReviveTimer* timer = nullptr;
  engine::TextLabel* timerText = nullptr;
  engine::UiImage* fill = nullptr;
  TapToStartButton* tapButton = nullptr;
  GUIConveyor* conveyor = nullptr;
};

TEST_F(GameMenusTest, TapToStartOpensTheGameplayMenuAndRaisesTheStartEachTime) {
  int starts = 0;
  EventManager::OnStartGame().Subscribe([&] { ++starts; });
  engine::PointerEventData down;
  tapButton->onPointerDown = false;
  tapButton->OnPointerDown(down);  // waits for a click
  EXPECT_TRUE(startMenu->IsActive());
  EXPECT_EQ(starts, 0);

  // With the flag set, the press itself does the work of a click: the start menu closes, the
  // gameplay menu opens and the event is raised once.
  tapButton->onPointerDown = true;
  tapButton->OnPointerDown(down);
  EXPECT_FALSE(startMenu->IsActive());
  EXPECT_TRUE(gameplayMenu->IsActive());
  EXPECT_EQ(starts, 1);
  tapButton->OnClick();  // no menu changes, but the start is raised again
  EXPECT_TRUE(gameplayMenu->IsActive());
  EXPECT_EQ(starts, 2);
  // The subscriber holds a reference to the local counter, while the event is reached through a
  // static call and can outlive the test. The events are therefore reset before the counter goes
  // out of scope.
  EventManager::Reset();
}

TEST_F(GameMenusTest, TapToStartRemovesItselfWhenAsked) {
  tapButton->destroyScript = true;
  // The owner is taken before the click, because tapButton can't be asked for it once the
  // component is gone.
  GameObject& object = tapButton->gameObject();
  tapButton->OnClick();
  // The removal is looked for after a frame has run, not straight after the click.
  engine::testing::RunFrames(1);
  EXPECT_EQ(object.GetComponent<TapToStartButton>(), nullptr);
  EXPECT_TRUE(gameplayMenu->IsActive());
  EventManager::Reset();
}

TEST_F(GameMenusTest, WinMenuShowsOneOfItsTextsEachTimeItOpens) {
  std::set<std::string> seen;
  // With two texts drawn evenly, the chance that 40 openings show just one of them is 2 in 2^40,
  // so the check on the whole set doesn't fail by bad luck.
  for (int i = 0; i < 40; ++i) {
    GUIManager::Open<EndGameWinMenu>(false);
    seen.insert(winMenu->ShownKey());
    EXPECT_EQ(winLabel->Text(), winMenu->ShownKey());  // no language loaded: the key shows as itself
    // The text is picked on opening, so the menu has to be closed each round for the next Open to
    // count as a new one.
    GUIManager::Close<EndGameWinMenu>();
  }
  EXPECT_EQ(seen, (std::set<std::string>{"ui.win0", "ui.win1"}));  // textCount 3 draws from two texts

  // A count of 3 gives indices 0 and 1, one fewer than the count. A count of 1 would leave nothing
  // to draw from by that rule, yet the menu must still come up with index 0.
  winMenu->textCount = 1;
  GUIManager::Open<EndGameWinMenu>(false);
  EXPECT_EQ(winMenu->ShownKey(), "ui.win0");
  GUIManager::Close<EndGameWinMenu>();
  // With randomize off, opening must leave the label alone, so the text set by hand survives.
  winMenu->randomize = false;
  winLabel->SetText("kept");
  GUIManager::Open<EndGameWinMenu>(false);
  EXPECT_EQ(winLabel->Text(), "kept");
}

TEST_F(GameMenusTest, ReviveCountdownReadsWholeSecondsAndEndsAtZeroOnce) {
  int ended = 0;
  timer->OnTimerEnded.Add([&] { ++ended; });
  // The full time is set before the menu opens, because opening starts the countdown from it.
  timer->initialTime = 5;
  GUIManager::Open<ReviveMenu>(false);
  engine::testing::RunFrames(1, 0.5f);  // first frame: restart, then 0.5 s off
  EXPECT_EQ(timerText->Text(), "5");
  // The fill is the share of time left: 4.5 of 5 seconds is 0.9. The text rounds the same 4.5 up
  // to 5, so a second stays on show until it has fully passed.
  EXPECT_NEAR(fill->FillAmount(), 0.9f, 1e-4);
  engine::testing::RunFrames(2, 0.5f);  // 3.5 s left
  EXPECT_EQ(timerText->Text(), "4");
  engine::testing::RunFrames(6, 0.5f);  // 0.5 s left
  EXPECT_EQ(timerText->Text(), "1");
  // Nine half-second frames have run, so the first of these three reaches zero exactly, as 0.5 has
  // no rounding error in a float. The other two show that the time stays at zero and the end isn't
  // raised again.
  engine::testing::RunFrames(3, 0.5f);
  EXPECT_EQ(timerText->Text(), "0");
  EXPECT_EQ(fill->FillAmount(), 0.f);
  EXPECT_TRUE(timer->IsEnded());
  EXPECT_EQ(ended, 1);

  // Reopened: from the full time again.
  GUIManager::Close<ReviveMenu>();
  GUIManager::Open<ReviveMenu>(false);
  // No frame has run since reopening, so the text, the fill and the ended flag must all be put
  // back by the opening itself.
  EXPECT_EQ(timerText->Text(), "5");
  EXPECT_EQ(fill->FillAmount(), 1.f);
  EXPECT_FALSE(timer->IsEnded());
}

TEST_F(GameMenusTest, StoppedCountdownHoldsAndResumesFromTheSameTime) {
  timer->initialTime = 5;
  GUIManager::Open<ReviveMenu>(false);
  engine::testing::RunFrames(3, 0.5f);  // 3.5 s left
  timer->StopTimer();
  // Ten frames make 5 seconds, more than the 3.5 left, so a countdown that was still running would
  // have reached zero here.
  engine::testing::RunFrames(10, 0.5f);
  EXPECT_EQ(timerText->Text(), "4");
  EXPECT_NEAR(timer->timer, 3.5f, 1e-4);
  timer->RestartTimer();  // full time, but still stopped
  engine::testing::RunFrames(4, 0.5f);
  // Restarting refills the time but doesn't lift the stop: 2 seconds of frames take nothing off
  // until ResumeTimer is called.
  EXPECT_EQ(timer->timer, 5.f);
  timer->ResumeTimer();
  engine::testing::RunFrames(1, 0.5f);
  EXPECT_NEAR(timer->timer, 4.5f, 1e-4);
}

TEST_F(GameMenusTest, CountdownsPastTheDigitTableShowTheirNumber) {
  timer->initialTime = 250;
  GUIManager::Open<ReviveMenu>(false);
  // The number is already on the label before the first frame.
  EXPECT_EQ(timerText->Text(), "250");
  // Each step leaves a half second over, which shows the rounding up: 250 - 1.5 = 248.5 reads 249,
  // then 100.5 reads 101 and 99.5 reads 100. The step of 148 seconds is taken in full within one
  // frame.
  engine::testing::RunFrames(1, 1.5f);
  EXPECT_EQ(timerText->Text(), "249");
  engine::testing::RunFrames(1, 148.f);
  EXPECT_EQ(timerText->Text(), "101");
  engine::testing::RunFrames(1, 1.f);
  EXPECT_EQ(timerText->Text(), "100");
}

TEST_F(GameMenusTest, ConveyorShowsItsMenusInOrderAndEndsOnce) {
  std::vector<std::string> opened;
  // Each opening is recorded by name, so the list shows the order and would also reveal a menu
  // opened twice or skipped.
  GUIManager::OnOpenMenuHandler().Subscribe([&](Menus::IUIMenu* m) { opened.push_back(m->Name()); });
  int ends = 0;
  // The first AddMenu finds nothing on show and opens its menu at once; the next two wait in the
  // queue. The callback is kept until the queue has run out.
  conveyor->StartConveyor([&] { ++ends; }).AddMenu<EndGameWinMenu>().AddMenu<ReviveMenu>().AddMenu<EndGameLoseMenu>();
  EXPECT_EQ(opened, (std::vector<std::string>{"EndGameWinMenu"}));  // only the first is shown at once
  EXPECT_EQ(conveyor->Queued(), 2u);
  // The conveyor follows the close of its current menu whoever asks for it, so menus needn't know
  // that they are part of a run.
  GUIManager::Close<EndGameWinMenu>();  // its own button, say
  EXPECT_EQ(opened.back(), "ReviveMenu");
  conveyor->MoveConveyor(true);  // closes the revive menu and moves on once, not twice
  EXPECT_FALSE(reviveMenu->IsActive());
  EXPECT_EQ(opened, (std::vector<std::string>{"EndGameWinMenu", "ReviveMenu", "EndGameLoseMenu"}));
  // Closing the revive menu is itself a signal to move on. Had MoveConveyor added a second step,
  // the lose menu would have been passed over and the run would have ended here.
  EXPECT_EQ(ends, 0);
  // The queue is empty now, so closing the last menu ends the run: the callback fires once and the
  // current menu is cleared.
  GUIManager::Close<EndGameLoseMenu>();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(conveyor->IsStarted());
  EXPECT_EQ(conveyor->CurrentMenu(), nullptr);
}

TEST_F(GameMenusTest, ConveyorStopsAtAnUnknownMenuAndRefusesCallsBeforeItStarts) {
  // The capture has to exist before the calls whose messages it checks.
  engine::LogCapture log;
  conveyor->AddMenu<EndGameWinMenu>();
  conveyor->MoveConveyor(false);
  EXPECT_TRUE(log.Contains("You tried to add menu in conveyor, but it didn't start"));
  EXPECT_TRUE(log.Contains("You tried to conveyor, but it didn't start"));
  EXPECT_FALSE(winMenu->IsActive());

  int ends = 0;
  conveyor->StartConveyor([&] { ++ends; });
  // The win menu opens at once, and the unknown and lose menus are queued behind it. The unknown
  // one is accepted here and matters only when its turn comes.
  conveyor->AddMenu<EndGameWinMenu>().AddMenu<UnknownMenu>().AddMenu<EndGameLoseMenu>();
  // The next entry has no menu to show. The conveyor ends the run there instead of skipping to the
  // lose menu, which is the one entry still queued.
  GUIManager::Close<EndGameWinMenu>();
  EXPECT_EQ(ends, 1);  // the none entry ends the run
  EXPECT_FALSE(loseMenu->IsActive());
  EXPECT_EQ(conveyor->Queued(), 1u);  // left queued until the next start clears it

  conveyor->StartConveyor({});
  EXPECT_EQ(conveyor->Queued(), 0u);
  conveyor->AddMenu<ReviveMenu>();
  // The reset comes while the revive menu is the current one, so the close that follows tests that
  // the conveyor has let go of it.
  conveyor->ResetConveyor();
  EXPECT_FALSE(conveyor->IsStarted());
  GUIManager::Close<ReviveMenu>();  // no longer the conveyor's: nothing follows
  EXPECT_FALSE(loseMenu->IsActive());
}

// Panel ─┬─ From (the first child: where the coin shower starts)
//        ├─ Double, NoThanks (shown)
//        └─ Continue (hidden)
class NextLevelPanelTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
    // The balance is stored before Build adds the CoinsManager, so the 40 coins are there from its
    // first read.
    engine::Prefs::SetInt(CoinsManager::kCoinsKey, 40);
  }
  void TearDown() override {
    WorldTest::TearDown();
    engine::Prefs::Close();
  }
  // Each test calls this once, before anything else: the panel's settings differ between tests, so
  // SetUp can't build the scene. The pointers to the panel and its buttons are null until then.
  void Build(bool enableAds, bool withNoThanks = true) {
    scene().BeginBuild();
    auto canvas = UiObject("Canvas");
    canvas->AddComponent<CoinsManager>();
    auto& ui = canvas->AddComponent<CoinsTakeUIManager>();
    auto coinRoot = UiObject("Coin");
    // A high speed lets every coin land within the frames the double test runs.
    coinRoot->AddComponent<CoinMover>().speed = 2000;
    auto coinTemplate = std::make_shared<engine::Template>();
    coinTemplate->SetRoot(std::move(coinRoot));
    ui.coinTemplate = engine::AssetRef<engine::Template>(coinTemplate);
    auto target = UiObject("Target");
    // The cast holds because UiObject gives each object a RectTransform.
    ui.toPoint = static_cast<RectTransform*>(&target->transform());
    auto panelObject = UiObject("Panel");
    panel = &panelObject->AddComponent<NextLevelPanel>();
    panel->enableAds = enableAds;
    // From has to be added before the buttons, since the panel takes its first child as the start
    // of the coin shower.
    auto from = UiObject("From");
    from->transform().SetPosition(engine::Vec3(300, 500, 0));
    panelObject->AddChild(std::move(from));
    auto add = [&](const char* name, bool active) {
      auto b = UiObject(name, active);
      GameObject* raw = b.get();
      panelObject->AddChild(std::move(b));
      return raw;
    };
    doubleButton = add("Double", true);
    // A null here stands for a panel laid out without this button, which the panel has to cope
    // with.
    noThanks = withNoThanks ? add("NoThanks", true) : nullptr;
    continueButton = add("Continue", false);
    panel->DoubleButton = doubleButton;
    panel->NoThanksButton = noThanks;
    panel->ContinueButton = continueButton;
    canvas->AddChild(std::move(target));
    canvas->AddChild(std::move(panelObject));
    scene().Adopt(std::move(canvas));
    scene().EndBuild();
    engine::Pools::Create(CoinsTakeUIManager::kPool, nullptr, nullptr);
  }
  NextLevelPanel* panel = nullptr;
  GameObject *doubleButton = nullptr, *noThanks = nullptr, *continueButton = nullptr;
};

TEST_F(NextLevelPanelTest, WithoutAdvertsOnlyContinueShows) {
  Build(/*enableAds=*/false);
  // The buttons are checked after a frame, once the panel has had the chance to choose which to
  // show.
  engine::testing::RunFrames(1);
  EXPECT_FALSE(doubleButton->ActiveSelf());
  EXPECT_FALSE(noThanks->ActiveSelf());
  EXPECT_TRUE(continueButton->ActiveSelf());
}

TEST_F(NextLevelPanelTest, DoubleShowersTenCoinsWorthNothingAndLeavesContinue) {
  Build(/*enableAds=*/true, /*withNoThanks=*/false);  // a missing button is skipped
  engine::testing::RunFrames(1);
  EXPECT_TRUE(doubleButton->ActiveSelf());
  panel->DoubleClick();
  EXPECT_FALSE(doubleButton->ActiveSelf());
  EXPECT_TRUE(continueButton->ActiveSelf());
  EXPECT_EQ(engine::Pools::Get(CoinsTakeUIManager::kPool)->SpawnedCount(), 10);
  // At the default step of a sixtieth of a second this is two seconds. All ten coins back in the
  // pool means none is still flying when the balance is read.
  engine::testing::RunFrames(120);
  EXPECT_EQ(engine::Pools::Get(CoinsTakeUIManager::kPool)->AvailableCount(), 10);  // all landed
  EXPECT_EQ(engine::Prefs::GetInt(CoinsManager::kCoinsKey), 40);
}

TEST_F(NextLevelPanelTest, EveryExitReloadsTheGameSceneAndKeepsTheLevel) {
  Build(true);
  engine::Prefs::SetInt("CurrentLevel", 3);
  // No scene list is read here, so the request for scene 0 shows as the loader's refusal.
  {
    // Each exit gets its own capture, so the message from the first can't make the check on the
    // second pass.
    engine::LogCapture log;
    panel->NoClick();
    EXPECT_TRUE(log.Contains("there is no scene 0 in the scene list"));
  }
  {
    engine::LogCapture log;
    panel->ContinueClick();
    EXPECT_TRUE(log.Contains("there is no scene 0 in the scene list"));
  }
  // The level was set to 3 before both exits, so a change made by either would show here.
  EXPECT_EQ(engine::Prefs::GetInt("CurrentLevel"), 3);
}

}  // namespace
