// Content folders for the app's tests: a fixture folder copied to a scratch place together with the
// game's shipped language files. The fixtures are about scenes, templates and assets; the language
// files are checked by their own module, and a folder without them would add that module's problem
// to every list these tests compare.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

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

}  // namespace apptest
