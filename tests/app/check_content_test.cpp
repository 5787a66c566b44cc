// Content checks: every problem of a content folder listed as "file:line: where: what", and a start
// with the same content stopping with the same lines and nothing built.
#include "app/check_content.h"
#include "app/run_session.h"
#include "content_fixture.h"
#include "engine/core/application.h"
#include "engine/serialize/content_checks.h"
#include "support/world.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs the content check and a headless start against scratch copies of the fixture folders and
// compares what both report. Each test points the application's content folder at one of its
// copies and reads the problems back as text lines. That folder setting is shared by the whole
// process, so TearDown restores the source content before the copies are deleted. One extra
// checker, registered at load time, takes part in these checks but adds a problem only when the
// folder holds its marker file.
const fs::path kFixtures = fs::path(HARBOR_TEST_FIXTURES) / "app";

// A registered checker runs with the others; this one complains only inside the fixture that asks.
const bool kExtraChecker = engine::ContentChecks::Add("test marker", [](std::vector<engine::ContentError>& errors) {
  // The folder is asked for on each run of the checker, not at registration, which happens during
  // static initialization, before a test has chosen its content.
  if (fs::exists(engine::Application::ContentDir() / "Resources" / "Marker" / "marker.txt"))
    errors.push_back({"Resources/Marker/marker.txt", 2, "English", "the key \"Start\" is missing"});
});

class CheckContentTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    broken_ = apptest::ContentWithShippedLanguages(kFixtures / "broken_content", "broken-content");
    good_ = apptest::ContentWithShippedLanguages(kFixtures / "good_content", "good-content");
  }
  void TearDown() override {
    // Restored before the copies are removed, so the setting does not go on naming a deleted
    // folder.
    engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    fs::remove_all(broken_);
    fs::remove_all(good_);
    WorldTest::TearDown();
  }
  // Leaves the content folder set to the one it checked. The calls to RunCheckContent that follow
  // it rely on that.
  std::vector<std::string> Lines(const fs::path& content) {
    engine::Application::SetContentDir(content);
    std::vector<std::string> out;
    for (auto& p : CheckContent().problems) out.push_back(p.ToString());
    return out;
  }
  fs::path broken_, good_;  // the fixtures with the shipped language files
};

TEST_F(CheckContentTest, ListsEachProblemWithFileWhereAndWhat) {
  std::vector<std::string> lines = Lines(broken_);
  std::string all;
  for (auto& l : lines) all += l + "\n";
  const char* expected[] = {
      "Scenes/Syntax.json:3: syntax error",
      "Scenes/UnknownType.json: Ship:components[0]: unknown component type \"NoSuchComponent\"",
      "Scenes/WrongField.json: Ticker:SandboxTicker.interval: expects a number, got a text",
      "Scenes/Dangling.json: Crate:SandboxBobber.target: reference #Crate/Nowhere points to nothing",
      "Templates/BadCrate.json: Crate:SandboxBobber.amplitude: expects a number, got an array",
      "Scenes/UsesBrokenTemplate.json: Crates:SandboxSpawner.prefab: asset Templates/BadCrate.json could not be loaded",
  };
  for (const char* e : expected) EXPECT_THAT(all, HasSubstr(e));
  // The broken template is reached from a scene and on its own, and listed once.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("Templates/BadCrate.json", 0) == 0; }), 1)
      << all;
  EXPECT_EQ(lines.size(), std::size(expected)) << all;

  std::ostringstream out, err;
  EXPECT_EQ(RunCheckContent(out, err), 1);
  EXPECT_EQ(out.str(), all);
  EXPECT_THAT(err.str(), HasSubstr("6 problems"));
}

TEST_F(CheckContentTest, CleanContentPasses) {
  engine::Application::SetContentDir(good_);
  ContentReport report = CheckContent();
  for (auto& p : report.problems) ADD_FAILURE() << p.ToString();
  EXPECT_EQ(report.filesChecked, 2);  // the scene and the template
  std::ostringstream out, err;
  EXPECT_EQ(RunCheckContent(out, err), 0);
  EXPECT_EQ(out.str(), "");
}

// What the game must not read is a problem named by its file, never an abort or a hang: a link
// that loops (a language file, once the start's end: "terminate called ... filesystem_error"), a
// FIFO where a scene should be (a read would block for ever), a device; and scene 0 is the game's,
// so its absence is a problem too (the start no longer plays the next scene instead).
TEST_F(CheckContentTest, FilesTheGameMustNotReadAndAMissingSceneZeroAreNamedProblems) {
  fs::create_symlink("loop.txt", good_ / "Resources" / "Lang" / "loop.txt");
  ASSERT_EQ(mkfifo((good_ / "Scenes" / "Pipe.json").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", good_ / "Scenes" / "Zero.json");
  std::ofstream(good_ / "scenes.json") << R"({"scenes": ["Scenes/Missing.json", "Scenes/Small.json", "Scenes/Pipe.json"]})";
  std::vector<std::string> lines = Lines(good_);
  std::string all;
  for (auto& l : lines) all += l + "\n";
  EXPECT_THAT(
      lines,
      ::testing::UnorderedElementsAre(
          "Scenes/Missing.json: scenes.json scenes[0]: the scene file does not exist; scene 0 is the game, which a start "
          "without --scene plays",
          "Scenes/Pipe.json: scenes.json scenes[2]: is a FIFO, not a file; it is not read",
          "Scenes/Pipe.json: is a FIFO, not a file; it is not read", "Scenes/Zero.json: is a device, not a file; it is not read",
          "Resources/Lang/loop.txt: is a symbolic link that loops; it is not read"))
      << all;

  // A start says the same and stops, reading none of them.
  AppOptions options;
  options.headless = true;
  options.contentDir = good_;
  options.dataDir = fs::temp_directory_path() / ("harbor-start-test-" + std::to_string(getpid()));
  RunPlan plan;
  std::ostringstream err;
  ASSERT_EQ(MakeRunPlan(options, plan, err), 0);
  RunSession session(std::move(plan));
  EXPECT_EQ(session.Start(err), 1);
  EXPECT_THAT(err.str(), HasSubstr("Scenes/Missing.json: scenes.json scenes[0]: the scene file does not exist"));
  EXPECT_THAT(err.str(), HasSubstr("Resources/Lang/loop.txt: is a symbolic link that loops"));
  EXPECT_EQ(engine::Scene::Active().ObjectCount(), 0u);
  fs::remove_all(options.dataDir);
}

TEST_F(CheckContentTest, ShippedContentHasNoProblems) {
  for (auto& line : Lines(HARBOR_SOURCE_CONTENT)) ADD_FAILURE() << line;
}

TEST_F(CheckContentTest, RegisteredCheckersAddTheirProblems) {
  fs::create_directories(good_ / "Resources" / "Marker");
  { std::ofstream(good_ / "Resources" / "Marker" / "marker.txt") << "key;English\n"; }
  // The unmodified copy passes with no problems, so the single line expected here comes from the
  // registered checker alone.
  EXPECT_THAT(Lines(good_), ::testing::ElementsAre("Resources/Marker/marker.txt:2: English: the key \"Start\" is missing"));
}

class BrokenStart : public CheckContentTest {};

TEST_F(BrokenStart, StopsWithTheSameLinesAndBuildsNothing) {
  // The list for the whole folder is the reference; what each start below prints must be a part of
  // it.
  std::vector<std::string> listed = Lines(broken_);
  fs::path data = fs::temp_directory_path() / ("harbor-start-test-" + std::to_string(getpid()));
  for (const char* scene : {"Syntax", "UnknownType", "WrongField", "Dangling", "UsesBrokenTemplate"}) {
    AppOptions options;
    options.headless = true;
    options.contentDir = broken_;
    options.dataDir = data;
    options.scene = scene;
    RunPlan plan;
    std::ostringstream err;
    // Making the plan succeeds even for a broken scene; the content problems come up only in
    // Start.
    ASSERT_EQ(MakeRunPlan(options, plan, err), 0);
    RunSession session(std::move(plan));
    EXPECT_EQ(session.Start(err), 1) << scene;
    EXPECT_EQ(engine::Scene::Active().ObjectCount(), 0u) << scene;
    // Every line the start printed about the file is one that the check lists.
    std::istringstream lines(err.str());
    std::string line;
    int problems = 0;
    while (std::getline(lines, line)) {
      // Lines with the program's own prefix are not content problems and have no match in the
      // list.
      if (line.rfind("harbor-run:", 0) == 0) continue;
      ++problems;
      EXPECT_THAT(listed, ::testing::Contains(line)) << scene;
    }
    // Without this, a start that printed no problem at all would pass the loop above.
    EXPECT_GE(problems, 1) << scene << ": " << err.str();
  }
  fs::remove_all(data);
}

TEST_F(BrokenStart, UnknownSceneIsAUsageError) {
  AppOptions options;
  options.headless = true;
  options.contentDir = good_;
  options.dataDir = fs::temp_directory_path() / ("harbor-start-test-" + std::to_string(getpid()));
  options.scene = "Atlantis";
  RunPlan plan;
  std::ostringstream err;
  ASSERT_EQ(MakeRunPlan(options, plan, err), 0);
  RunSession session(std::move(plan));
  EXPECT_EQ(session.Start(err), 2);
  EXPECT_THAT(err.str(), HasSubstr("there is no scene \"Atlantis\" (the scene list has Small)"));
  fs::remove_all(options.dataDir);
}

}  // namespace
