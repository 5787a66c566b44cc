// The debug tools: the console switch turns the in-game log console on exactly when the settings say
// debug mode, and leaves it as placed otherwise.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/debug/log_console.h"
#include "game/core/data_installer.h"
#include "game/core/event_manager.h"
#include "game/core/game_manager.h"
#include "game/utilities/console_button_controller.h"
#include "support/world.h"

#include <gtest/gtest.h>

namespace {

class DebugToolsTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    EventManager::Reset();
  }
  void TearDown() override {
    WorldTest::TearDown();
    EventManager::Reset();
  }
  // A scene with a game manager (unless `withManager` is false), a console placed inactive and
  // disabled, and the switch pointing at it; runs the first frame.
  void Run(bool debugMode, bool withManager = true, bool withConsole = true) {
    if (withManager) {
      auto data = std::make_shared<DataInstaller>();
      data->DebugMode = debugMode;
      scene().CreateGameObject("GameManager").AddComponent<GameManager>().dataInstaller = data;
    }
    engine::GameObject& consoleObject = scene().CreateGameObject("Console");
    console = &consoleObject.AddComponent<engine::LogConsole>();
    console->SetEnabled(false);
    consoleObject.SetActive(false);
    auto& sw = scene().CreateGameObject("ConsoleButton").AddComponent<ConsoleButtonController>();
    if (withConsole) sw.SetConsole(console);
    engine::testing::RunFrames(1);
  }
  bool ConsoleOn() const { return console->gameObject().ActiveSelf() && console->Enabled(); }
  // Whether a line written now reaches the console.
  bool Collects() const {
    engine::Log::Info("probe line");
    return !console->Lines().empty() && console->Lines().back().entry.text == "probe line";
  }
  bool ConsoleAsPlaced() const { return !console->gameObject().ActiveSelf() && !console->Enabled(); }

  engine::LogConsole* console = nullptr;
};

TEST_F(DebugToolsTest, DebugModeSwitchesTheConsoleOn) {
  engine::LogCapture log;
  Run(true);
  EXPECT_TRUE(ConsoleOn());
  EXPECT_TRUE(Collects());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(DebugToolsTest, WithoutDebugModeTheConsoleStaysAsPlaced) {
  Run(false);
  EXPECT_TRUE(ConsoleAsPlaced());
  EXPECT_FALSE(Collects());
}

TEST_F(DebugToolsTest, AMissingManagerOrConsoleIsLoggedAndChangesNothing) {
  {
    engine::LogCapture log;
    Run(true, /*withManager=*/false);
    EXPECT_TRUE(ConsoleAsPlaced());
    EXPECT_TRUE(log.Contains("not contains in scene"));
  }
  engine::testing::ResetWorld();
  EventManager::Reset();
  {
    engine::LogCapture log;
    Run(true, true, /*withConsole=*/false);
    EXPECT_TRUE(ConsoleAsPlaced());
    EXPECT_TRUE(log.Contains("no console"));
  }
}

}  // namespace
