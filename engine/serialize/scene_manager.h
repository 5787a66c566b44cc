// The scene list (content/scenes.json: {"scenes": ["Scenes/Game.json", ...]}; scene 0 is the game)
// and scene loading, which happens at the end of the frame.
#pragma once

#include "engine/serialize/content_error.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class SceneManager {
 public:
  // Reads the scene list from the content folder.
  static bool ReadSceneList(std::vector<ContentError>& errors);
  // Work that must follow a newly read content folder before any of its scenes is read (modules'
  // settings that scene files refer to, such as layer names). Runs in the order added.
  static void AddContentReadHook(std::function<void()> hook);
  static const std::vector<std::string>& SceneList();
  static int IndexOf(std::string_view nameOrPath);  // -1 when absent; names are file stems

  // Requests a load at the end of this frame; a second request in the same frame replaces the first.
  static void LoadScene(int index);
  static void LoadScene(const std::string& nameOrPath);
  // Loads at once (start-up, tests): reads the file, runs the scene checks (ContentChecks) on what it
  // read, then clears the non-persistent objects and builds it. On a read or check error nothing
  // changes and `errors` says why.
  static bool LoadSceneNow(const std::string& path, std::vector<ContentError>& errors);
  static int ActiveSceneIndex();
  static const std::string& ActiveScenePath();
  static bool LoadPending();
  // Runs a pending load; the player loop calls it at the end of the frame.
  static void ProcessPendingLoad();
};

}  // namespace engine
