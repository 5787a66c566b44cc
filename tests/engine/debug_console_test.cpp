// The in-game log console: what it collects and when, its filters and limits, how it is shown and
// hidden (the toggle key, the corner button), and that headless it never brings ImGui up.
//
// Sections: what it collects (the start-up's lines included), its limits and filters · the toggle key
// and the corner button · headless · pixels · the window (a broken font, presses on it).
#include "app/window_runner.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/debug/imgui_layer.h"
#include "engine/debug/log_console.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "support/offscreen.h"
#include "support/world.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

class LogConsoleTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Screen::SetResolution(540, 960);
    console = &scene().CreateGameObject("Console").AddComponent<LogConsole>();
  }
  void TearDown() override {
    Screen::ResetResolution();
    WorldTest::TearDown();
  }
  // One frame with the given input fed before it, as a device feeds it.
  void Frame(const std::function<void()>& feed = {}) {
    if (feed) feed();
    Input::BeginFrame();
    testing::RunFrames(1);
  }
  void Tap(Vec2 at, int finger = 1) {
    Frame([&] { Input::FeedPointer(finger, at, TouchPhase::Began); });
    Frame([&] { Input::FeedPointer(finger, at, TouchPhase::Ended); });
  }
  static Vec2 Centre(const Rect& r) { return Vec2(r.x + r.width / 2, r.y + r.height / 2); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const LogConsole::Line* l : console->FilteredLines()) out.push_back(l->entry.text);
    return out;
  }
  LogConsole* console = nullptr;
};

TEST_F(LogConsoleTest, CollectsOnlyWhileActiveAndEnabledAndKeepsWhatItHas) {
  Log::Info("one");
  console->SetEnabled(false);
  Log::Warning("missed while disabled");
  console->SetEnabled(true);
  console->gameObject().SetActive(false);
  Log::Error("missed while inactive");
  console->gameObject().SetActive(true);
  Log::Error("two", &console->gameObject());
  ASSERT_EQ(console->Lines().size(), 2u);
  EXPECT_EQ(console->Lines()[0].entry.text, "one");
  EXPECT_EQ(console->Lines()[1].entry.level, LogLevel::Error);
  EXPECT_EQ(console->Lines()[1].entry.context, "Console");
  EXPECT_EQ(console->Count(LogLevel::Info), 1);
  EXPECT_EQ(console->Count(LogLevel::Warning), 0);
  EXPECT_EQ(console->Count(LogLevel::Error), 1);

  // A destroyed console is no sink any more: logging after it must not touch freed memory.
  scene().DestroyImmediate(&console->gameObject());
  Log::Info("after");
}

TEST_F(LogConsoleTest, ShowsWhatTheStartUpLoggedBeforeItExisted) {
  scene().DestroyImmediate(&console->gameObject());
  Log::Info("content read");
  testing::RunFrames(2);
  Log::Warning("font fell back");
  // The scene with the console loads later: it opens with the start-up's lines, at their times.
  auto* late = &scene().CreateGameObject("Late Console").AddComponent<LogConsole>();
  Log::Error("after it came");
  ASSERT_EQ(late->Lines().size(), 3u);
  EXPECT_EQ(late->Lines()[0].entry.text, "content read");
  EXPECT_EQ(late->Lines()[0].frame, 0);
  EXPECT_EQ(late->Lines()[1].entry.text, "font fell back");
  EXPECT_EQ(late->Lines()[1].frame, 2);
  EXPECT_EQ(late->Lines()[2].entry.text, "after it came");
  EXPECT_EQ(late->Count(LogLevel::Warning), 1);
  // Taken once: switching it off and on does not bring the start-up lines again.
  late->gameObject().SetActive(false);
  late->gameObject().SetActive(true);
  EXPECT_EQ(late->Lines().size(), 3u);
}

TEST_F(LogConsoleTest, KeepsTheNewestLinesUpToItsLimit) {
  console->SetMaxLines(3);
  for (int i = 0; i < 5; ++i) Log::Write(i == 1 ? LogLevel::Warning : LogLevel::Info, "line " + std::to_string(i));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"line 2", "line 3", "line 4"}));
  EXPECT_EQ(console->Count(LogLevel::Warning), 0) << "the counts follow the lines that are kept";
  EXPECT_EQ(console->Count(LogLevel::Info), 3);
  console->SetMaxLines(1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"line 4"}));
  console->SetMaxLines(0);
  EXPECT_EQ(console->MaxLines(), 1);
  console->Clear();
  EXPECT_TRUE(console->Lines().empty());
  EXPECT_EQ(console->Count(LogLevel::Info), 0);
}

TEST_F(LogConsoleTest, LevelAndTextFiltersChooseWhatIsListed) {
  Log::Info("Ship docked at North port");
  Log::Warning("Fuel low");
  Log::Error("Pool 'Waves' is empty", &console->gameObject());
  struct Case {
    const char* name;
    bool info, warning, error;
    const char* text;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"everything", true, true, true, "", {"Ship docked at North port", "Fuel low", "Pool 'Waves' is empty"}},
      {"errors only", false, false, true, "", {"Pool 'Waves' is empty"}},
      {"no warnings", true, false, true, "", {"Ship docked at North port", "Pool 'Waves' is empty"}},
      {"text, any case", true, true, true, "PORT", {"Ship docked at North port"}},
      {"text in the context", true, true, true, "console", {"Pool 'Waves' is empty"}},
      {"text and level together", false, true, true, "port", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console->SetLevelShown(LogLevel::Info, c.info);
    console->SetLevelShown(LogLevel::Warning, c.warning);
    console->SetLevelShown(LogLevel::Error, c.error);
    console->SetTextFilter(c.text);
    EXPECT_EQ(Texts(), c.want);
  }
  EXPECT_EQ(console->Lines().size(), 3u) << "filters hide lines, they do not drop them";
}

TEST_F(LogConsoleTest, TheToggleKeyShowsAndHidesItWhileEnabled) {
  EXPECT_FALSE(console->Visible());
  Frame([] { Input::FeedKey("`", true); });
  EXPECT_TRUE(console->Visible());
  Frame([] { Input::FeedKey("`", false); });
  EXPECT_TRUE(console->Visible()) << "releasing the key changes nothing";
  Frame([] { Input::FeedKey("`", true); });
  EXPECT_FALSE(console->Visible());
  Frame([] { Input::FeedKey("`", false); });

  console->SetToggleKey("F1");
  Frame([] { Input::FeedKey("`", true); });
  EXPECT_FALSE(console->Visible());
  Frame([] {
    Input::FeedKey("`", false);
    Input::FeedKey("F1", true);
  });
  EXPECT_TRUE(console->Visible());
  Frame([] { Input::FeedKey("F1", false); });

  console->SetEnabled(false);
  Frame([] { Input::FeedKey("F1", true); });
  EXPECT_TRUE(console->Visible()) << "a disabled console ignores its key";
}

TEST_F(LogConsoleTest, TheCornerButtonOpensItWithATap) {
  const Rect button = LogConsole::CornerButtonRect();
  EXPECT_LT(button.x, 40);
  EXPECT_GT(button.y + button.height, 920) << "top-left corner";
  EXPECT_GE(button.width, 24);

  Tap(Vec2(270, 480));
  EXPECT_FALSE(console->Visible()) << "a tap elsewhere is the game's";
  Tap(Centre(button));
  EXPECT_TRUE(console->Visible());
  Tap(Centre(button));
  EXPECT_TRUE(console->Visible()) << "the button is gone while the window shows (ImGui closes it)";
  console->Hide();

  // Pressed on the button and dragged off it: no tap.
  Frame([&] { Input::FeedPointer(1, Centre(button), TouchPhase::Began); });
  Frame([&] { Input::FeedPointer(1, Vec2(270, 480), TouchPhase::Moved); });
  Frame([&] { Input::FeedPointer(1, Vec2(270, 480), TouchPhase::Ended); });
  EXPECT_FALSE(console->Visible());
  // Pressed elsewhere and slid onto it: no tap either.
  Frame([&] { Input::FeedPointer(2, Vec2(270, 480), TouchPhase::Began); });
  Frame([&] { Input::FeedPointer(2, Centre(button), TouchPhase::Moved); });
  Frame([&] { Input::FeedPointer(2, Centre(button), TouchPhase::Ended); });
  EXPECT_FALSE(console->Visible());
  // A tap quicker than a frame still counts, and so does the mouse (finger 0).
  Frame([&] {
    Input::FeedPointer(0, Centre(button), TouchPhase::Began);
    Input::FeedPointer(0, Centre(button), TouchPhase::Ended);
  });
  EXPECT_TRUE(console->Visible());
  console->Hide();

  console->SetCornerButton(false);
  Tap(Centre(button));
  EXPECT_FALSE(console->Visible()) << "switched off";
}

TEST_F(LogConsoleTest, HeadlessItNeverBringsImGuiUp) {
  console->Show();
  Log::Info("shown");
  Frame();
  Frame();
  EXPECT_FALSE(ImGuiLayer::Active());
  EXPECT_EQ(ImGuiLayer::Add([] { return std::vector<Rect>{}; }), 0) << "no window, no ImGui";
  EXPECT_EQ(console->Lines().size(), 1u);
}

class LogConsolePixelTest : public testing::OffscreenTest {};

TEST_F(LogConsolePixelTest, TheCornerButtonIsDrawnWhileTheWindowIsHidden) {
  auto& console = scene().CreateGameObject("Console").AddComponent<LogConsole>();
  const Rect button = LogConsole::CornerButtonRect();
  const float area = button.width * button.height;
  // No camera: black everywhere but what the overlays draw. The button is a dark square with light
  // bars, so light pixels appear inside it and nowhere else.
  const Color light(0.9f, 0.92f, 0.94f);
  Image shot = Render();
  int bars = testing::CountNear(shot, button, light, 0.12f);
  EXPECT_GT(bars, area * 0.1f);
  EXPECT_LT(bars, area * 0.5f);
  EXPECT_EQ(testing::CountNear(shot, Rect{button.x + button.width + 2, 0, 540, 960}, light, 0.12f), 0);

  console.Show();
  EXPECT_EQ(testing::CountNear(Render(), button, light, 0.12f), 0) << "hidden while the window shows";
  console.Hide();
  console.SetEnabled(false);
  EXPECT_EQ(testing::CountNear(Render(), button, light, 0.12f), 0) << "a disabled console draws nothing";
}

// In a real window (SDL's offscreen driver, in a process of its own): ImGui comes up for a shown
// console, a press on its window is kept from the game, a press elsewhere reaches the game, and
// the toggle key hides it again.
int ProbeConsoleInWindow() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Log::SetConsoleEnabled(false);
  auto& console = Scene::Active().CreateGameObject("Console").AddComponent<LogConsole>();
  console.Show();
  std::string problems;
  auto check = [&](bool ok, const char* what) {
    if (!ok) problems += std::string(what) + "\n";
  };
  auto mouse = [](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;  // window points from the top-left; the console covers the top of the picture
    SDL_PushEvent(&e);
  };
  int frame = 0;
  WindowOptions options;
  options.hidden = true;
  options.vsync = false;
  options.fixedDeltaTime = 1.f / 60;
  options.seconds = 2;
  int status = RunWindowed(options, [&] {
    ++frame;
    if (frame == 3) {
      check(ImGuiLayer::Active(), "ImGui did not come up for the shown console");
      mouse(SDL_MOUSEBUTTONDOWN, 270, 150);
    } else if (frame == 5) {
      check(!Input::PointerHeld() && Input::TouchCount() == 0, "a press on the console window reached the game");
      mouse(SDL_MOUSEBUTTONUP, 270, 150);
    } else if (frame == 7) {
      check(Input::TouchCount() == 0, "the release of a press kept from the game reached it");
      mouse(SDL_MOUSEBUTTONDOWN, 270, 800);
    } else if (frame == 9) {
      check(Input::PointerHeld(), "a press beside the console window did not reach the game");
      mouse(SDL_MOUSEBUTTONUP, 270, 800);
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_BACKQUOTE;
      SDL_PushEvent(&e);
    } else if (frame == 11) {
      check(!console.Visible(), "the toggle key did not hide the console");
      Application::Quit(0);
    }
  });
  if (frame < 11) problems += "the run ended early\n";
  std::fprintf(stderr, "%s", problems.c_str());
  return problems.empty() && status == 0 ? 0 : 1;
}

// A content folder whose console font is broken: the window still comes up, with ImGui's own font,
// and the log names the file.
int ProbeBrokenConsoleFont() {
  namespace fs = std::filesystem;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Log::SetConsoleEnabled(false);
  const fs::path dir = fs::temp_directory_path() / ("harbor-imgui-font-" + std::to_string(getpid()));
  fs::create_directories(dir / "Fonts");
  std::ofstream(dir / "Fonts/DejaVuSans.ttf") << "this is no font";
  Application::SetContentDir(dir);
  LogCapture log;
  auto& console = Scene::Active().CreateGameObject("Console").AddComponent<LogConsole>();
  console.Show();
  bool up = false;
  WindowOptions options;
  options.hidden = true;
  options.vsync = false;
  options.fixedDeltaTime = 1.f / 60;
  options.seconds = 2;
  int frame = 0;
  int status = RunWindowed(options, [&] {
    if (++frame == 3) {
      up = ImGuiLayer::Active();
      Application::Quit(0);
    }
  });
  fs::remove_all(dir);
  bool named = false;
  for (const LogEntry& e : log.Entries())
    named |= e.level == LogLevel::Error && e.text.find("Fonts/DejaVuSans.ttf") != std::string::npos;
  std::fprintf(stderr, "status %d, ImGui up %d, font named %d\n", status, up, named);
  return status == 0 && up && named ? 0 : 1;
}

TEST(LogConsoleWindowTest, ABrokenConsoleFontIsNamedAndImGuisOwnServes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(ProbeBrokenConsoleFont()), ::testing::ExitedWithCode(0), "");
}

TEST(LogConsoleWindowTest, ItsWindowTakesThePressesThatLandOnIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(ProbeConsoleInWindow()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine
