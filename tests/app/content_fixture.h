// Content folders for the app's tests: a fixture folder copied to a scratch place together with the
// game's shipped language files. The fixtures are about scenes, templates and assets; the language
// files are checked by their own module, and a folder without them would add that module's problem
// to every list these tests compare.
#pragma once

#include "app/check_content.h"
#include "engine/core/application.h"
#include "support/world.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace apptest {

// Copies `fixture` to a fresh `<tmp>/harbor-<tag>-<pid>` with content/Resources/Lang beside its own
// files and returns the copy. Remove it with std::filesystem::remove_all when done.
inline std::filesystem::path ContentWithShippedLanguages(const std::filesystem::path& fixture, const std::string& tag) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("harbor-" + tag + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(fixture, dir, fs::copy_options::recursive);
  fs::create_directories(dir / "Resources");
  fs::copy(fs::path(HARBOR_SOURCE_CONTENT) / "Resources" / "Lang", dir / "Resources" / "Lang", fs::copy_options::recursive);
  return dir;
}

// What the content check made of a broken fixture folder: every problem as the log line reads, the
// exit status of `--check-content` and what it printed.
struct CheckedContent {
  std::vector<std::string> lines;
  int status = 0;
  std::string out;
};

// Checks `fixture` (with the shipped languages beside it) in a fresh world, then puts the source
// content folder back and removes the copy.
inline CheckedContent CheckFixture(const std::string& fixture) {
  namespace fs = std::filesystem;
  engine::testing::ResetWorld();
  const fs::path content = ContentWithShippedLanguages(fs::path(HARBOR_TEST_FIXTURES) / fixture, fixture);
  engine::Application::SetContentDir(content);
  CheckedContent checked;
  for (auto& p : CheckContent().problems) checked.lines.push_back(p.ToString());
  std::ostringstream out, err;
  checked.status = RunCheckContent(out, err);
  checked.out = out.str();
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  fs::remove_all(content);
  return checked;
}

}  // namespace apptest
