/*
 * Process-wide settings sit in file-level globals behind static accessors, and text resources are
 * read from disk relative to one of them. Paths are looked up at the moment of use, so a folder
 * set later affects only later reads. Quitting is a recorded request that the caller has to poll.
 */
#include "engine/core/application.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {
namespace {
std::filesystem::path gContent = "content";
std::filesystem::path gData;
bool gHeadless = true;
bool gQuit = false;
int gQuitStatus = 0;
}  // namespace

const std::filesystem::path& Application::ContentDir() { return gContent; }
void Application::SetContentDir(std::filesystem::path dir) { gContent = std::move(dir); }

const std::filesystem::path& Application::DataDir() {
  // The default is worked out on first use and then kept, so later environment changes have no
  // effect. Setting an empty path makes the next call work it out again.
  if (gData.empty()) gData = DefaultDataDir();
  return gData;
}
void Application::SetDataDir(std::filesystem::path dir) { gData = std::move(dir); }

std::filesystem::path Application::DefaultDataDir() {
  // The base-directory rule ignores a relative XDG_DATA_HOME: it would move with the working folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "harbor-run";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/harbor-run";
  return std::filesystem::temp_directory_path() / "harbor-run";
}

bool Application::Headless() { return gHeadless; }
void Application::SetHeadless(bool headless) { gHeadless = headless; }

// Android toolchains define __linux__ too, so the Android test has to come first.
std::string Application::Platform() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__linux__)
  return "Linux";
#else
  return "Desktop";
#endif
}

// A repeated call overwrites the status: the last one wins.
void Application::Quit(int status) {
  gQuit = true;
  gQuitStatus = status;
}
bool Application::QuitRequested() { return gQuit; }
int Application::QuitStatus() { return gQuitStatus; }

std::vector<TextResource> Resources::LoadAllText(const std::string& folder) {
  std::vector<TextResource> out;
  std::filesystem::path dir = Application::ContentDir() / "Resources" / folder;
  std::error_code ec;
  // A missing folder gives an empty list and no log entry.
  if (!std::filesystem::is_directory(dir, ec)) return out;
  std::vector<std::filesystem::path> files;
  // Without the error code a link that loops would throw out of the start; --check-content names it.
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (std::error_code fileEc; e.is_regular_file(fileEc)) files.push_back(e.path());
  // Directory iteration has no set order. Names compare as plain text, so "item10" comes before
  // "item2".
  std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.filename().string() < b.filename().string(); });
  for (auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      Log::Error(fmt::format("Resources: cannot read {}", f.string()));
      continue;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // For folder "Maps", a file "bay.json" gives name "bay" and path "Resources/Maps/bay.json".
    out.push_back({f.stem().string(), (std::filesystem::path("Resources") / folder / f.filename()).string(), ss.str()});
  }
  return out;
}

}  // namespace engine
