// Every scene and template the game ships, written back by SceneFile::Write, reads back without an
// error as the same objects with the same fields. The test walks the content folder, so files added
// later are covered as they land.
#include "engine/core/application.h"
#include "engine/serialize/json_text.h"
#include "engine/serialize/scene_file.h"
#include "engine/serialize/scene_manager.h"
#include "support/scene_fingerprint.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Content-relative paths of every JSON file holding {"objects": [...]}: scenes and templates.
std::vector<std::string> ShippedObjectFiles() {
  std::vector<std::string> out;
  const fs::path root = HARBOR_SOURCE_CONTENT;
  for (auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::string rel = fs::relative(entry.path(), root).generic_string();
    std::string text;
    std::vector<ContentError> errors;
    Json j;
    if (!ReadTextFile(entry.path(), rel, text, errors) || !ParseJsonText(text, rel, j, errors)) continue;
    if (j.is_object() && j.contains("objects")) out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<const GameObject*> View(const std::vector<std::unique_ptr<GameObject>>& roots) {
  std::vector<const GameObject*> out;
  for (auto& r : roots) out.push_back(r.get());
  return out;
}

class SceneRoundTripTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    std::vector<ContentError> errors;
    // Reading the list runs the content-read hooks (the layer names of the physics settings).
    ASSERT_TRUE(SceneManager::ReadSceneList(errors));
  }
};

TEST_F(SceneRoundTripTest, EveryShippedSceneAndTemplateReadsBackAsWritten) {
  std::vector<std::string> files = ShippedObjectFiles();
  ASSERT_FALSE(files.empty()) << "no scene or template found under " << HARBOR_SOURCE_CONTENT;
  ASSERT_NE(std::find(files.begin(), files.end(), "Scenes/Sandbox.json"), files.end());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::vector<ContentError> errors;
    auto first = SceneFile::Read(file, errors);
    ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    ASSERT_FALSE(first.empty());

    std::string written = SceneFile::Write(View(first));
    auto second = SceneFile::ReadText(written, file + " (written back)", errors);
    ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    EXPECT_EQ(scenetest::Difference(scenetest::Fingerprint(View(first)), scenetest::Fingerprint(View(second))), "");
    // Written again, it still reads as the first read: what the writer rounds does not drift.
    auto third = SceneFile::ReadText(SceneFile::Write(View(second)), file + " (written twice)", errors);
    ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    EXPECT_EQ(scenetest::Difference(scenetest::Fingerprint(View(first)), scenetest::Fingerprint(View(third))), "");
  }
}

}  // namespace
