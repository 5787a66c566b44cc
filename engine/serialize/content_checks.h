// Extra content checks that `--check-content` runs after the scenes, templates and assets: a module
// whose files are not scenes or assets (the language files, say) registers a checker here from a
// static initialiser, and the checker appends one ContentError per problem it finds.
//
//   static const bool registered = engine::ContentChecks::Add("language files", &CheckLanguageFiles);
#pragma once

#include "engine/serialize/content_error.h"

#include <functional>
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

  // Checks of one scene file that a start runs before loading it, so that a scene the game cannot
  // play stops the start with the same lines --check-content gives (a module may add its scene
  // check to both lists).
  using SceneChecker = std::function<void(const std::string& sceneFile, std::vector<ContentError>& errors)>;
  static bool AddSceneCheck(SceneChecker check);
  static void CheckScene(const std::string& sceneFile, std::vector<ContentError>& errors);
};

}  // namespace engine
