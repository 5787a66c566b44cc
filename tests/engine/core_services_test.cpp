// The engine's small services that every Part leans on: the seeded random generator, the log with its
// context objects, the data folder's default, the text resources of a folder, and the transform
// operations and lookups the lifecycle tests do not walk.
//
// Sections: Random · Log · application paths and resources · Input · transform operations and lookups.
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "support/world.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace engine {
namespace {

// ---- Random ------------------------------------------------------------------------------------

TEST(RandomTest, TheSameSeedRepeatsTheSameSequence) {
  // Reseeds the shared generator and then mixes integer, float and circle draws, so the 60 numbers
  // agree only if every kind of draw takes its randomness from the seeded state.
  auto draw = [](uint64_t seed) {
    Random::Seed(seed);
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
      out.push_back(static_cast<float>(Random::Range(0, 1000)));
      out.push_back(Random::Value());
      out.push_back(Random::InsideUnitCircle().x);
    }
    return out;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
}

// At most five values are possible in a case, so 500 draws reach them all, and the fixed seed
// makes the outcome repeatable. The last case starts at the lowest int, written as a subtraction
// because 2147483648 does not fit an int literal. It spans three values, -2147483648 to
// -2147483646.
TEST(RandomTest, IntegerRangeExcludesItsMaximumAndReachesEveryOtherValue) {
  struct Case {
    int min, max;
  };
  Random::Seed(3);
  for (const Case c : {Case{0, 5}, Case{-3, 2}, Case{10, 11}, Case{-2147483647 - 1, -2147483647 + 2}}) {
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
      const int v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.min) << c.min << ".." << c.max;
      ASSERT_LT(v, c.max) << c.min << ".." << c.max;
      seen.insert(v);
    }
    // Both sides are widened first, so the subtraction cannot overflow whatever int limits a new
    // case uses.
    EXPECT_EQ(static_cast<int64_t>(seen.size()), static_cast<int64_t>(c.max) - c.min) << c.min << ".." << c.max;
  }
  EXPECT_EQ(Random::Range(4, 4), 4) << "an empty range gives its minimum";
  // A reversed range counts as empty too, and gives its first argument.
  EXPECT_EQ(Random::Range(4, 1), 4);
}

// Unlike the integer range, the float range may return its maximum, hence the closed bounds. The
// small allowances on the lengths cover float rounding in shapes of radius 1.
TEST(RandomTest, FloatDrawsStayInsideTheirShapes) {
  Random::Seed(11);
  float lo = 1, hi = 0;
  for (int i = 0; i < 5000; ++i) {
    const float r = Random::Range(-2.5f, 4.f);
    ASSERT_GE(r, -2.5f);
    ASSERT_LE(r, 4.f);
    const float v = Random::Value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    // lo starts at the top of the range and hi at the bottom, so the draws have to pull them apart
    // to pass the spread checks below.
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    ASSERT_LE(glm::length(Random::InsideUnitCircle()), 1.f + 1e-6f);
    ASSERT_NEAR(glm::length(Random::OnUnitSphere()), 1.f, 1e-5f);
    ASSERT_LE(glm::length(Random::InsideUnitSphere()), 1.f + 1e-6f);
  }
  EXPECT_LT(lo, 0.01f) << "values spread over the whole of [0, 1]";
  EXPECT_GT(hi, 0.99f);
  EXPECT_EQ(Random::Range(2.f, 2.f), 2.f);
}

// ---- Log ---------------------------------------------------------------------------------------

class LogTest : public testing::WorldTest {};

// The hull is a child of the ship, and its entry is matched by substring, so the test does not
// depend on how the path is written. A log call without an object leaves the context empty.
TEST_F(LogTest, EntriesKeepTheirLevelTextAndTheContextObjectsPath) {
  GameObject& ship = scene().CreateGameObject("Ship");
  GameObject& hull = scene().CreateGameObject("Hull", &ship.transform());
  LogCapture capture;
  Log::Info("plain");
  Log::Warning("low fuel", &hull);
  Log::Error("no port", &ship);
  ASSERT_EQ(capture.Entries().size(), 3u);
  EXPECT_EQ(capture.Entries()[0].level, LogLevel::Info);
  EXPECT_EQ(capture.Entries()[0].context, "");
  EXPECT_EQ(capture.Entries()[1].level, LogLevel::Warning);
  EXPECT_THAT(capture.Entries()[1].context, ::testing::HasSubstr("Hull"));
  EXPECT_EQ(capture.Entries()[2].level, LogLevel::Error);
  EXPECT_EQ(capture.Entries()[2].text, "no port");
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
  EXPECT_TRUE(capture.Contains("fuel"));
  EXPECT_STREQ(LogLevelName(LogLevel::Warning), "Warning");
  // This list also holds entries from outside this test, so only its last one can be compared.
  EXPECT_EQ(Log::Captured().back().text, "no port") << "the run-wide capture the dumps read";
}

TEST_F(LogTest, ARemovedSinkHearsNothingMore) {
  std::vector<std::string> heard;
  // The sink writes to heard by reference, so heard must outlive the registration. RemoveSink
  // below ends it well before heard goes out of scope.
  const int id = Log::AddSink([&](const LogEntry& e) { heard.push_back(e.text); });
  LogCapture capture;
  Log::Warning("first");
  Log::RemoveSink(id);
  Log::Info("after");
  EXPECT_EQ(heard, std::vector<std::string>{"first"});
  EXPECT_EQ(capture.Entries().size(), 2u) << "other sinks still hear everything";
}

// ---- Application paths and resources -----------------------------------------------------------

// Sets an environment variable for one scope and puts back what was there.
class EnvVar {
 public:
  // A null value removes the variable, while an empty string sets it to empty. The test of the
  // data folder needs both cases.
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because the pointer from getenv may stop being valid
    // once the environment changes.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // An empty old_ means the variable did not exist, so it is removed again and not left behind as
  // an empty string.
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

// An absolute XDG_DATA_HOME wins and gets harbor-run appended. A relative, empty or unset one
// falls back to .local/share under HOME.
TEST(ApplicationTest, DefaultDataFolderFollowsTheBaseDirectoryRule) {
  struct Case {
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  const std::vector<Case> cases = {
      {"/srv/data", "/home/a", "/srv/data/harbor-run"},
      {"relative/data", "/home/a", "/home/a/.local/share/harbor-run"},  // a relative one is ignored
      {"", "/home/a", "/home/a/.local/share/harbor-run"},
      {nullptr, "/home/b", "/home/b/.local/share/harbor-run"},
  };
  for (const Case& c : cases) {
    // Both variables last for one pass of the loop and are put back before the next case sets its
    // own.
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(Application::DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

// Points the content folder at an empty temporary one for each test, and puts the real one back
// before the files are deleted.
class ResourcesTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    saved_ = Application::ContentDir();
    // The process id keeps test processes that run at the same time out of each other's files. The
    // remove below clears what an interrupted run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("hr_resources_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    Application::SetContentDir(dir_);
  }
  void TearDown() override {
    Application::SetContentDir(saved_);
    fs::remove_all(dir_);
    WorldTest::TearDown();
  }
  // Binary mode keeps line ends such as \r\n as given. The stream is a temporary that closes at
  // the end of its statement, so the text is written out before the test reads it.
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel, std::ios::binary) << text;
  }
  fs::path saved_, dir_;
};

// The files are written in neither name order nor its reverse by accident of creation: Russian,
// English, Deutsch must come back as Deutsch, English, Russian. The nested file and the one in a
// sibling folder must not appear.
TEST_F(ResourcesTest, AFoldersTextFilesComeInNameOrderWithTheirWholeText) {
  Write("Resources/Lang/Russian.txt", "ru\nПривет");
  Write("Resources/Lang/English.txt", "en\nHello");
  Write("Resources/Lang/Deutsch.txt", "de\r\nHallo\n");
  Write("Resources/Lang/Nested/Ignored.txt", "x");
  Write("Resources/Other/Elsewhere.txt", "y");
  const auto files = Resources::LoadAllText("Lang");
  ASSERT_EQ(files.size(), 3u) << "files of that folder only, not of its subfolders";
  EXPECT_EQ(files[0].name, "Deutsch");
  EXPECT_EQ(files[1].name, "English");
  EXPECT_EQ(files[2].name, "Russian");
  EXPECT_EQ(files[0].text, "de\r\nHallo\n") << "the text as stored";
  EXPECT_EQ(files[2].text, "ru\nПривет");
  EXPECT_EQ(fs::path(files[1].path), fs::path("Resources/Lang/English.txt"));
  EXPECT_TRUE(Resources::LoadAllText("Missing").empty());
}

// ---- Input -------------------------------------------------------------------------------------

class InputTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    screen_ = Screen::Size();
    dpi_ = Screen::Dpi();
  }
  void TearDown() override {
    Input::Reset();
    Screen::SetSize(screen_, dpi_);  // the screen outlives a reset; later tests expect theirs
    WorldTest::TearDown();
  }
  Vec2 screen_{0};
  float dpi_ = 0;
};

// FeedPointer hands in events and BeginFrame turns those fed since the last frame into the state
// that the queries read. Each block below is therefore feed, begin, check.
TEST_F(InputTest, PointerAndTouchesGoDownHeldAndUpFrameByFrame) {
  Input::Reset();
  Input::FeedPointer(0, {10, 20}, TouchPhase::Began);
  Input::BeginFrame();
  EXPECT_TRUE(Input::PointerDown());
  EXPECT_TRUE(Input::PointerHeld());
  EXPECT_FALSE(Input::PointerUp());
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::PointerPosition(), Vec2(10, 20));

  // A second finger and a move of the first, fed before one frame.
  Input::FeedPointer(1, {100, 100}, TouchPhase::Began);
  Input::FeedPointer(0, {15, 22}, TouchPhase::Moved);
  Input::BeginFrame();
  EXPECT_FALSE(Input::PointerDown()) << "down only in the frame it went down";
  EXPECT_TRUE(Input::PointerHeld());
  // The pointer went from (10, 20) to (15, 22), which gives (5, 2). The new finger at (100, 100)
  // has no part in it.
  EXPECT_EQ(Input::PointerDelta(), Vec2(5, 2));
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(5, 2));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

  Input::BeginFrame();  // nothing new: both stay, stationary
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::PointerDelta(), Vec2(0));

  Input::FeedPointer(1, {100, 100}, TouchPhase::Ended);
  Input::BeginFrame();
  EXPECT_FALSE(Input::PointerUp()) << "only finger 0 is the pointer";
  EXPECT_TRUE(Input::PointerHeld());
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended) << "an ended touch is seen for one frame";

  Input::FeedPointer(0, {15, 22}, TouchPhase::Ended);
  Input::BeginFrame();
  EXPECT_TRUE(Input::PointerUp());
  EXPECT_FALSE(Input::PointerHeld());
  // Finger 1 ended a frame earlier and has left the list, so the one touch counted here is finger
  // 0 in its own last frame.
  EXPECT_EQ(Input::TouchCount(), 1);
  Input::BeginFrame();
  EXPECT_FALSE(Input::PointerUp());
  EXPECT_EQ(Input::TouchCount(), 0);
}

// Both events arrive before one BeginFrame. Keeping only the final state would lose the tap, so
// down and up are reported together while held stays false.
TEST_F(InputTest, ATapWithinOneFrameIsBothDownAndUpThere) {
  Input::Reset();
  Input::FeedPointer(0, {5, 5}, TouchPhase::Began);
  Input::FeedPointer(0, {5, 5}, TouchPhase::Ended);
  Input::BeginFrame();
  EXPECT_TRUE(Input::PointerDown());
  EXPECT_TRUE(Input::PointerUp());
  EXPECT_FALSE(Input::PointerHeld());
  Input::BeginFrame();
  EXPECT_FALSE(Input::PointerDown() || Input::PointerUp() || Input::PointerHeld());
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, KeysGoDownInOneFrameAndAreHeldUntilReleased) {
  Input::Reset();
  Input::FeedKey("G", true);
  Input::BeginFrame();
  EXPECT_TRUE(Input::KeyDown("G"));
  EXPECT_TRUE(Input::KeyHeld("G"));
  EXPECT_EQ(Input::KeysDownThisFrame(), std::vector<std::string>{"G"});
  Input::FeedKey("G", true);  // a repeat while held is no new press
  Input::BeginFrame();
  EXPECT_FALSE(Input::KeyDown("G"));
  EXPECT_TRUE(Input::KeyHeld("G"));
  // Three key events fall into one frame: G is let go, and R is pressed and released. R must count
  // as pressed in this frame without ending up held.
  Input::FeedKey("G", false);
  Input::FeedKey("R", true);
  Input::FeedKey("R", false);
  Input::BeginFrame();
  EXPECT_FALSE(Input::KeyHeld("G"));
  EXPECT_TRUE(Input::KeyDown("R")) << "a press released before the frame still went down in it";
  EXPECT_FALSE(Input::KeyHeld("R"));
  EXPECT_FALSE(Input::KeyDown("g")) << "names are exact";
}

// The screen belongs to the renderer: the window reports its size, an explicit rendering resolution
// holds against it until reset, and a reset of the input leaves all of it alone.
TEST_F(InputTest, TheRenderingSizeFollowsTheWindowUntilAResolutionIsSet) {
  // A resolution set earlier would hold against the sizes fed below, so the test starts without
  // one.
  Screen::ResetResolution();
  Screen::SetSize({1080, 2340}, 420);
  EXPECT_FLOAT_EQ(Screen::Dpi(), 420);
  Screen::SetSize({1080, 2340}, 0);
  EXPECT_FLOAT_EQ(Screen::Dpi(), 160) << "an unknown dpi reads as the usual phone default";

  Screen::SetWindowSize(540, 960);
  EXPECT_EQ(Screen::Size(), Vec2(540, 960)) << "the rendering size follows the window";
  Screen::SetResolution(270, 480);
  Screen::SetWindowSize(600, 1066);
  EXPECT_EQ(Screen::Size(), Vec2(270, 480)) << "a set resolution holds whatever the window does";
  EXPECT_EQ(Screen::WindowSize(), Vec2(600, 1066));
  EXPECT_TRUE(Screen::ResolutionIsSet());
  {
    // The capture lives in its own block, so it counts only the error from the refused call.
    LogCapture log;
    Screen::SetResolution(0, 480);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "a size below 1 is refused";
    EXPECT_EQ(Screen::Size(), Vec2(270, 480));
  }
  Screen::SetWindowSize(0, 0);  // a minimised window reports nothing to follow
  Input::Reset();
  EXPECT_EQ(Screen::Size(), Vec2(270, 480));
  Screen::ResetResolution();
  EXPECT_FALSE(Screen::ResolutionIsSet());
  // 600 x 1066 is the last real window size, so the 0 x 0 report above did not overwrite it.
  EXPECT_EQ(Screen::Size(), Vec2(600, 1066)) << "after a reset the window rules again";
  EXPECT_EQ(Screen::Width(), 600);
  EXPECT_EQ(Screen::Height(), 1066);
  // Later tests of this process find a window of the size the screen had.
  Screen::SetWindowSize(static_cast<int>(screen_.x), static_cast<int>(screen_.y));
}

// ---- Transform operations and lookups ----------------------------------------------------------

class TransformTest : public testing::WorldTest {};

// Compares each axis with a tolerance, because rotations leave small float errors. The label tells
// which check failed, since the reported line is inside this helper.
void ExpectNear(const Vec3& got, const Vec3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// After the pitch, forward is (0, -1, 0) and the object's own up is (0, 0, 1). A 90 degree turn
// about that up carries forward to (1, 0, 0). A turn about world up leaves it alone, because
// forward lies along that axis.
TEST_F(TransformTest, RotateInOwnOrWorldSpaceAndDirectionsBetweenSpaces) {
  // Pitched down 90 degrees: its own forward is world down, its own up is world forward.
  struct Case {
    const char* name;
    Space space;
    Vec3 forward;  // expected world forward after a 90 degree yaw
  };
  for (const Case& c : {Case{"own axes: yaw about its own up, which is world forward", Space::Self, Vec3(1, 0, 0)},
                        Case{"world axes: yaw about world up", Space::World, Vec3(0, -1, 0)}}) {
    GameObject& g = scene().CreateGameObject(c.name);
    g.transform().SetEulerAngles({90, 0, 0});
    ExpectNear(g.transform().Forward(), {0, -1, 0}, "pitched forward");
    g.transform().Rotate({0, 90, 0}, c.space);
    ExpectNear(g.transform().Forward(), c.forward, c.name);
  }

  // The point (0, 0, 1) shows the order of the steps: scale 2 gives (0, 0, 2), the 90 degree yaw
  // gives (2, 0, 0), and the position gives (2, 5, 0). A vector skips the position, and a
  // direction skips the scale as well.
  GameObject& p = scene().CreateGameObject("p");
  p.transform().SetEulerAngles({0, 90, 0});
  p.transform().SetLocalScale({2, 2, 2});
  p.transform().SetPosition({0, 5, 0});
  GameObject& c = scene().CreateGameObject("c", &p.transform());
  c.transform().SetLocalScale({1, 3, 1});
  ExpectNear(c.transform().LossyScale(), {2, 6, 2}, "scale multiplies down the hierarchy");
  ExpectNear(p.transform().TransformDirection({0, 0, 1}), {1, 0, 0}, "direction: rotation only");
  ExpectNear(p.transform().InverseTransformDirection({1, 0, 0}), {0, 0, 1}, "and back");
  ExpectNear(p.transform().TransformPoint({0, 0, 1}), {2, 5, 0}, "point: scale, rotation and position");
  ExpectNear(p.transform().InverseTransformPoint({2, 5, 0}), {0, 0, 1}, "and back");
  ExpectNear(p.transform().TransformVector({0, 0, 1}), {2, 0, 0}, "vector: rotation and scale");
}

// The marker sits on the root alone, so the leaf must look up two levels to find it, and a search
// downwards from mid must find nothing.
TEST_F(TransformTest, LookupsUpTheHierarchyAndAcrossTheScene) {
  GameObject& root = scene().CreateGameObject("Root");
  root.SetTag("Harbor");
  auto& rootTf = root.transform();
  GameObject& mid = scene().CreateGameObject("Mid", &rootTf);
  GameObject& leaf = scene().CreateGameObject("Leaf", &mid.transform());
  struct Marker : Component {};
  Marker& onRoot = root.AddComponent<Marker>();
  EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &onRoot) << "found on an ancestor";
  EXPECT_EQ(mid.GetComponentInChildren<Marker>(), nullptr) << "children never look up";
  EXPECT_EQ(scene().FindByName("Leaf"), &leaf);
  EXPECT_EQ(scene().FindWithTag("Harbor"), &root);
  EXPECT_EQ(scene().FindFirst<Marker>(), &onRoot);

  // Switching off the root makes the leaf inactive in the hierarchy but leaves the leaf's own flag
  // set. The searches repeated below then miss the root unless they ask for inactive objects.
  root.SetActive(false);
  EXPECT_FALSE(leaf.ActiveInHierarchy());
  EXPECT_TRUE(leaf.ActiveSelf());
  EXPECT_EQ(leaf.GetComponentInParent<Marker>(), nullptr) << "inactive ancestors are skipped by default";
  EXPECT_EQ(leaf.GetComponentInParent<Marker>(true), &onRoot);
  EXPECT_EQ(scene().FindFirst<Marker>(), nullptr) << "the first one on an active object";
  EXPECT_EQ(scene().FindWithTag("Harbor"), nullptr);

  // Layers are held to 0 to 31: 32 becomes 31, and -1 becomes 0.
  for (const auto& [asked, kept] : std::vector<std::pair<int, int>>{{0, 0}, {31, 31}, {32, 31}, {-1, 0}}) {
    leaf.SetLayer(asked);
    EXPECT_EQ(leaf.Layer(), kept) << asked;
  }
}

}  // namespace
}  // namespace engine
