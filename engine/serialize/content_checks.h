// Extra content checks that `--check-content` runs after the scenes, templates and assets: a module
// whose files are not scenes or assets (the language files, say) registers a checker here from a
// static initialiser, and the checker appends one ContentError per problem it finds.
//
//   static const bool registered = engine::ContentChecks::Add("language files", &CheckLanguageFiles);
#pragma once

#include "engine/core/game_object.h"
#include "engine/serialize/content_error.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ContentChecks {
 public:
  using Checker = std::function<void(std::vector<ContentError>& errors)>;
  struct Entry {
    std::string name;  // what it checks, for messages ("language files")
    Checker check;
  };

  // Adds a checker; they run in the order added. Returns true so it can initialise a static.
  static bool Add(std::string name, Checker check);
  static const std::vector<Entry>& All();

  // Checks of one scene file, given the object trees read from it: a load runs them before it builds
  // the scene, so that a scene the game cannot play stops the load with the same lines
  // --check-content gives, and --check-content runs them on every file of Scenes/. The file is read
  // once for both: the checks look at the trees the load then builds.
  using Roots = std::vector<std::unique_ptr<GameObject>>;
  using SceneChecker = std::function<void(const std::string& sceneFile, const Roots& roots, std::vector<ContentError>& errors)>;
  static bool AddSceneCheck(SceneChecker check);
  static void CheckScene(const std::string& sceneFile, const Roots& roots, std::vector<ContentError>& errors);
};

}  // namespace engine
