#include "engine/serialize/scene_manager.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/json_text.h"
#include "engine/serialize/json_visitors.h"
#include "engine/serialize/scene_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {

struct SceneState {
  std::vector<std::string> list;
  int active = -1;
  std::string activePath;
  std::string pending;  // path of a requested load, empty when none
  bool hooked = false;
};

SceneState& S() {
  static SceneState* s = new SceneState();
  return *s;
}

// A load has just freed the whole previous scene and the file's parsed text. glibc keeps freed pages
// resident until asked, so without this each level would start with the last one's garbage still
// counted against the game, and the resident size would ratchet up with every level's pattern of
// holes. A level load is the one moment a short pause goes unseen.
void ReturnFreedPages() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void EnsureHooked() {
  if (S().hooked) return;
  S().hooked = true;
  PlayerLoop::Add(Stage::EndOfFrame, [] { SceneManager::ProcessPendingLoad(); });
}

std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

static std::vector<std::function<void()>>& ContentReadHooks() {
  static auto* hooks = new std::vector<std::function<void()>>();
  return *hooks;
}

void SceneManager::AddContentReadHook(std::function<void()> hook) { ContentReadHooks().push_back(std::move(hook)); }

bool SceneManager::ReadSceneList(std::vector<ContentError>& errors) {
  const std::string file = "scenes.json";
  std::error_code ec;
  if (!std::filesystem::exists(Application::ContentDir() / file, ec)) {
    errors.push_back({file, 0, "", "the scene list is missing"});
    return false;
  }
  std::string text;
  if (!ReadTextFile(Application::ContentDir() / file, file, text, errors)) return false;
  Json j;
  if (!ParseJsonText(text, file, j, errors)) return false;
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    errors.push_back({file, 0, "", "expects {\"scenes\": [\"Scenes/Game.json\", ...]}"});
    return false;
  }
  S().list.clear();
  for (auto& e : j["scenes"]) {
    if (!e.is_string()) {
      errors.push_back({file, 0, "scenes", "every entry is a scene file path"});
      return false;
    }
    S().list.push_back(e.get<std::string>());
  }
  for (auto& hook : ContentReadHooks()) hook();
  return true;
}

const std::vector<std::string>& SceneManager::SceneList() { return S().list; }

int SceneManager::IndexOf(std::string_view nameOrPath) {
  auto& l = S().list;
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == nameOrPath || Stem(l[i]) == nameOrPath) return static_cast<int>(i);
  return -1;
}

void SceneManager::LoadScene(int index) {
  auto& l = S().list;
  if (index < 0 || index >= static_cast<int>(l.size())) {
    Log::Error(fmt::format("LoadScene: there is no scene {} in the scene list", index));
    return;
  }
  EnsureHooked();
  S().pending = l[static_cast<size_t>(index)];
}

void SceneManager::LoadScene(const std::string& nameOrPath) {
  int i = IndexOf(nameOrPath);
  if (i < 0) {
    Log::Error(fmt::format("LoadScene: there is no scene {} in the scene list", nameOrPath));
    return;
  }
  LoadScene(i);
}

bool SceneManager::LoadSceneNow(const std::string& path, std::vector<ContentError>& errors) {
  EnsureHooked();
  Scene& scene = Scene::Active();
  // Read and check first: a broken file, or one the game cannot play, leaves the running scene as it
  // was. The trees read are the ones built: the file is opened and built once.
  size_t before = errors.size();
  auto roots = SceneFile::Read(path, errors);
  if (errors.size() > before) return false;
  ContentChecks::CheckScene(path, roots, errors);
  if (errors.size() > before) return false;
  scene.ClearForLoad();
  scene.SetName(Stem(path));
  S().active = IndexOf(path);
  S().activePath = path;
  SceneFile::BuildInto(scene, std::move(roots));
  return true;
}

int SceneManager::ActiveSceneIndex() { return S().active; }
const std::string& SceneManager::ActiveScenePath() { return S().activePath; }
bool SceneManager::LoadPending() { return !S().pending.empty(); }

void SceneManager::ProcessPendingLoad() {
  if (S().pending.empty()) return;
  std::string path = std::move(S().pending);
  S().pending.clear();
  std::vector<ContentError> errors;
  if (!LoadSceneNow(path, errors))
    for (auto& e : errors) Log::Error(e.ToString());
  ReturnFreedPages();
}

}  // namespace engine
