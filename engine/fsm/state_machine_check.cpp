// The state machines' part of --check-content and of a scene's start: a graph whose initial state or
// transitions name a state it lacks would otherwise load and then leave its behaviours stuck, with no
// more than a log line to say why.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/fsm/state_machine.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

void CheckTree(const std::string& file, const engine::GameObject& g, const std::string& path,
               std::vector<engine::ContentError>& errors) {
  for (const auto& c : g.Components())
    if (const auto* machine = dynamic_cast<const engine::StateMachine*>(c.get()))
      for (const auto& p : machine->Problems())
        errors.push_back({file, 0, "objects/" + path + "/StateMachine." + p.field, p.what});
  for (engine::Transform* child : g.transform().Children())
    CheckTree(file, child->gameObject(), path + "/" + child->gameObject().Name(), errors);
}

void CheckRoots(const std::string& rel, const engine::ContentChecks::Roots& roots, std::vector<engine::ContentError>& errors) {
  for (const auto& object : roots) CheckTree(rel, *object, object->Name(), errors);
}

void CheckFile(const std::string& rel, std::vector<engine::ContentError>& errors) {
  std::vector<engine::ContentError> readErrors;  // the file's own errors are reported by the scene pass
  CheckRoots(rel, engine::SceneFile::Read(rel, readErrors), errors);
}

void CheckAll(std::vector<engine::ContentError>& errors) {
  const fs::path root = engine::Application::ContentDir();
  std::error_code ec;
  for (const char* folder : {"Scenes", "Samples", "Game"}) {
    fs::path dir = root / folder;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
      if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
      CheckFile(fs::relative(entry.path(), root, ec).generic_string(), errors);
    }
  }
}

const bool kRegistered = engine::ContentChecks::Add("state machines", &CheckAll);
const bool kSceneRegistered = engine::ContentChecks::AddSceneCheck(&CheckRoots);

}  // namespace
