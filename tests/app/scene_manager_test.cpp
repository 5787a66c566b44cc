// The scene list and the loads a run makes of it: names and paths, loads at the end of the frame, the
// last request of a frame winning, and a broken scene that leaves the running one as it was.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/serialize/scene_manager.h"
#include "support/world.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::SceneManager;

// Gives each test a small content folder of its own and drives SceneManager against it. A test
// writes the list and the scene files, reads the list, and then loads a scene either at once or as
// a request that waits for the frame to end. The results are read from the live scene, the
// manager's active scene and the log. The content folder is set for the whole application, so it
// has to be pointed back before the temporary folder goes.
class SceneListTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The process id keeps test processes running side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("harbor-scene-list-" + std::to_string(getpid()));
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Scenes");
    engine::Application::SetContentDir(dir_);
  }
  void TearDown() override {
    // Done before the folder is deleted, so the application is not left pointing at a path that no
    // longer exists.
    engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    fs::remove_all(dir_);
    WorldTest::TearDown();
  }
  // Replaces the file if it exists. The temporary stream closes at the end of the statement, so
  // the text is on disk before the caller goes on to read it.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  // Writes a scene with one bare object, whose name later tells which scene is loaded. The name is
  // pasted into the JSON unescaped, so it must not contain quotes or backslashes.
  void Scene(const std::string& name, const std::string& object) {
    Write("Scenes/" + name + ".json", R"({"objects": [{"name": ")" + object + R"("}]})");
  }
  fs::path dir_;
};

TEST_F(SceneListTest, BadListsSayWhatIsWrong) {
  struct Case {
    const char* text;  // null: no file
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "scenes.json: the scene list is missing"},
      {R"({"scenes": ["Scenes/A.json",)", "scenes.json:1: syntax error"},
      {R"(["Scenes/A.json"])", "scenes.json: expects {\"scenes\": ["},
      {R"({"scenes": ["Scenes/A.json", 3]})", "scenes.json: scenes: every entry is a scene file path"},
  };
  for (const Case& c : cases) {
    // Removes the previous row's list, so that a row with null text really finds no file.
    fs::remove(dir_ / "scenes.json");
    if (c.text) Write("scenes.json", c.text);
    std::vector<engine::ContentError> errors;
    EXPECT_FALSE(SceneManager::ReadSceneList(errors)) << c.expected;
    // Fatal, because the next line reads the first error.
    ASSERT_FALSE(errors.empty()) << c.expected;
    EXPECT_THAT(errors[0].ToString(), ::testing::StartsWith(c.expected));
  }
}

TEST_F(SceneListTest, LoadsByIndexNameOrPathAtTheEndOfTheFrameTheLastRequestWinning) {
  Write("scenes.json", R"({"scenes": ["Scenes/Game.json", "Scenes/Sandbox.json", "Scenes/Other.json"]})");
  Scene("Game", "GameRoot");
  Scene("Sandbox", "SandboxRoot");
  Scene("Other", "OtherRoot");
  std::vector<engine::ContentError> errors;
  ASSERT_TRUE(SceneManager::ReadSceneList(errors));
  // A bare name matches without folder or extension, the full path matches too, and an unknown
  // name gives -1.
  EXPECT_EQ(SceneManager::IndexOf("Sandbox"), 1);
  EXPECT_EQ(SceneManager::IndexOf("Scenes/Other.json"), 2);
  EXPECT_EQ(SceneManager::IndexOf("Atlantis"), -1);
  // Loads without waiting for a frame, which sets up the running scene that the requests below
  // must replace.
  ASSERT_TRUE(SceneManager::LoadSceneNow("Scenes/Game.json", errors));
  EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);

  SceneManager::LoadScene("Sandbox");
  // Replaces the request for Sandbox made just before. One is made by name and the other by index,
  // so both kinds share a single waiting place.
  SceneManager::LoadScene(2);
  EXPECT_TRUE(SceneManager::LoadPending());
  EXPECT_NE(scene().FindByName("GameRoot"), nullptr) << "nothing changes before the end of the frame";
  engine::testing::RunFrames(1);
  EXPECT_FALSE(SceneManager::LoadPending());
  EXPECT_EQ(scene().FindByName("GameRoot"), nullptr);
  EXPECT_EQ(scene().FindByName("SandboxRoot"), nullptr) << "the second request of the frame replaced the first";
  EXPECT_NE(scene().FindByName("OtherRoot"), nullptr);
  EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);
  EXPECT_EQ(SceneManager::ActiveScenePath(), "Scenes/Other.json");
}

TEST_F(SceneListTest, ABrokenSceneOrAnUnknownOneLeavesTheRunningSceneAsItWas) {
  Write("scenes.json", R"({"scenes": ["Scenes/Game.json", "Scenes/Broken.json"]})");
  Scene("Game", "GameRoot");
  // The sound object comes before the bad one, so a loader that built objects as it read them
  // would leave Half behind.
  Write("Scenes/Broken.json", R"({"objects": [{"name": "Half"}, {"name": "Bad", "components": [{"type": "NoSuchComponent"}]}]})");
  std::vector<engine::ContentError> errors;
  ASSERT_TRUE(SceneManager::ReadSceneList(errors));
  ASSERT_TRUE(SceneManager::LoadSceneNow("Scenes/Game.json", errors));
  // Has to exist before the requests, since their errors are looked for in what it captured.
  engine::LogCapture log;

  SceneManager::LoadScene("Broken");
  engine::testing::RunFrames(1);
  EXPECT_NE(scene().FindByName("GameRoot"), nullptr);
  EXPECT_EQ(scene().FindPath("Half"), nullptr) << "nothing of the broken file is built";
  // The path must still name the scene that is really running, not the one that failed to load.
  EXPECT_EQ(SceneManager::ActiveScenePath(), "Scenes/Game.json");
  EXPECT_TRUE(log.Contains("Scenes/Broken.json: Bad:components[0]: unknown component type \"NoSuchComponent\""));

  SceneManager::LoadScene("Atlantis");
  SceneManager::LoadScene(7);
  // Unknown scenes are turned down at the request, whereas the broken file above was only found
  // out when the frame ran. The list holds two scenes, so index 7 is past its end.
  EXPECT_FALSE(SceneManager::LoadPending());
  EXPECT_TRUE(log.Contains("there is no scene Atlantis in the scene list"));
  EXPECT_TRUE(log.Contains("there is no scene 7 in the scene list"));
  engine::testing::RunFrames(1);
  EXPECT_NE(scene().FindByName("GameRoot"), nullptr);
}

}  // namespace
