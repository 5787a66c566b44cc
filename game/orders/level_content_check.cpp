// The level layouts' part of --check-content: every scene with a level manager needs two layout
// templates, and each layout a playable balance, a closed gate with its passage trigger, a hold that
// can load, and at least two ports with every transform a reception, a stack and an unload use.
// Each problem names the file, the object and the field.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"
#include "engine/serialize/scene_manager.h"
#include "game/cargo/cargo.h"
#include "game/cargo/cargo_container.h"
#include "game/cargo/port.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/levels/level_manager.h"
#include "game/localization/lang_file.h"
#include "game/orders/order_controller.h"

#include <fmt/format.h>

#include <cmath>
#include <set>

namespace {

// "Root/Child:Type.field", the shape the content loader's messages use.
std::string Where(const engine::Component& c, std::string_view type, std::string_view field) {
  return fmt::format("{}:{}.{}", c.gameObject().Path(), type, field);
}

// The keys of the English files, which every other language is checked against; empty when the
// content has no English (the language check reports that).
std::set<std::string> EnglishKeys() {
  // Files without a readable header or with a code other than "en" are passed over. The set merges
  // keys repeated across several English files.
  std::set<std::string> keys;
  for (const engine::TextResource& file : engine::Resources::LoadAllText("Lang")) {
    LangFileParse parse = ParseLangFile(file.text);
    if (!parse.header || parse.header->code != "en") continue;
    for (const LangEntry& e : parse.entries) keys.insert(e.key);
  }
  return keys;
}

// Appends one error per failed condition and goes on, so a single run lists everything wrong with
// a port.
void CheckPort(const Port& port, const std::string& file, const std::set<std::string>& english,
               std::vector<engine::ContentError>& errors) {
  // Each pair holds the field name for the message and whether its reference is alive, so a
  // reference to a destroyed object counts as not set.
  const std::pair<const char*, bool> transforms[] = {{"pointForSpawnCargo", port.pointForSpawnCargo.IsAlive()},
                                                     {"stoppingPlace", port.stoppingPlace.IsAlive()},
                                                     {"CameraPoint", port.CameraPoint.IsAlive()},
                                                     {"pointGiveCargoInPort", port.pointGiveCargoInPort.IsAlive()}};
  for (const auto& [field, set] : transforms)
    if (!set) errors.push_back({file, 0, Where(port, "Port", field), "is not set; every port needs it"});
  // The order of the tests matters: the reference, then its root, then the component, each
  // guarding the dereference that follows.
  if (!port.cargoTemplate || !port.cargoTemplate->Root() || !port.cargoTemplate->Root()->GetComponent<Cargo>())
    errors.push_back({file, 0, Where(port, "Port", "cargoTemplate"), "is not a template whose root carries a Cargo"});
  // The empty key is reported first and alone. The lookup runs only when English keys were found,
  // otherwise each port would be reported for a missing language.
  if (port.nameKey.empty()) errors.push_back({file, 0, Where(port, "Port", "nameKey"), "is empty; the mission label shows it"});
  else if (!english.empty() && !english.count(port.nameKey))
    errors.push_back({file, 0, Where(port, "Port", "nameKey"),
                      fmt::format("\"{}\" is in no English language file; the mission label would show the key", port.nameKey)});
  // One collider that is both a trigger and enabled is enough; further colliders on the object,
  // solid or disabled, do not matter.
  bool trigger = false;
  for (const engine::Collider* c : port.gameObject().GetComponents<engine::Collider>()) trigger |= c->IsTrigger() && c->Enabled();
  if (!trigger)
    errors.push_back(
        {file, 0, Where(port, "Port", "trigger"), "the port's object has no enabled trigger collider to receive the ship"});
}

// Expects a layout whose Root() is not null; CheckLevelLayouts tests that before calling. Problems
// are filed under the layout's asset path, except those of its LevelData, which go under the
// data's own path.
void CheckLayout(const engine::Template& layout, std::set<const LevelData*>& checkedData, const std::set<std::string>& english,
                 std::vector<engine::ContentError>& errors) {
  const std::string& file = layout.AssetPath();
  engine::GameObject& root = *layout.Root();
  const LevelController* controller = root.GetComponent<LevelController>();
  // Only the controller's own fields depend on it, so the holds and ports below are still checked
  // when it is missing.
  if (!controller) {
    errors.push_back({file, 0, root.Path(), "the layout's root has no LevelController"});
  } else {
    if (const LevelData* data = controller->levelDataSO.Get()) {
      // insert(...).second is true only the first time this data is seen. Two layouts sharing one
      // LevelData therefore report its problems once.
      if (checkedData.insert(data).second) data->Check(data->AssetPath(), errors);
    } else {
      errors.push_back(
          {file, 0, Where(*controller, "LevelController", "levelDataSO"), "is not set; the hold, the tank and the shop read it"});
    }
    // Gate and passage trigger must start in opposite states: the gate enabled, the trigger
    // disabled. The else-if keeps a missing reference from being dereferenced for the second test.
    if (!controller->gate) errors.push_back({file, 0, Where(*controller, "LevelController", "gate"), "is not set"});
    else if (!controller->gate->Enabled())
      errors.push_back(
          {file, 0, Where(*controller, "LevelController", "gate"), "must start enabled: the passage opens with the ship level"});
    if (!controller->triggerRelocation)
      errors.push_back({file, 0, Where(*controller, "LevelController", "triggerRelocation"), "is not set"});
    else if (controller->triggerRelocation->Enabled())
      errors.push_back(
          {file, 0, Where(*controller, "LevelController", "triggerRelocation"), "must start disabled until the passage opens"});
    if (!controller->ship)
      errors.push_back({file, 0, Where(*controller, "LevelController", "ship"), "is not set; the camera follows it"});
    // The root holds these two as plain components (they sit above it); their types are held here.
    if (controller->_orderController && !dynamic_cast<const OrderController*>(controller->_orderController.Get()))
      errors.push_back({file, 0, Where(*controller, "LevelController", "_orderController"), "is not an OrderController"});
  }
  for (const CargoContainer* hold : root.GetComponentsInChildren<CargoContainer>(true)) {
    // Written as !(x > 0) rather than x <= 0 so that NaN fails too, since every comparison with
    // NaN is false. Infinity passes the first test and is caught by isfinite.
    if (!(hold->_timeLoadCreation > 0) || !std::isfinite(hold->_timeLoadCreation))
      errors.push_back(
          {file, 0, Where(*hold, "CargoContainer", "_timeLoadCreation"),
           fmt::format("is {}; a load's time is shared among its boxes and must be positive", hold->_timeLoadCreation)});
    if (!hold->_pointsForCargo)
      errors.push_back({file, 0, Where(*hold, "CargoContainer", "_pointsForCargo"), "is not set; loaded boxes stand on it"});
    // Either source will do: the field itself, or a LevelController found through the hold's
    // parents. Only when both are missing is it an error.
    if (!hold->levelController && !hold->gameObject().GetComponentInParent<LevelController>(true))
      errors.push_back({file, 0, Where(*hold, "CargoContainer", "levelController"),
                        "is not set and no LevelController is above it; the capacity comes from it"});
  }
  const auto ports = root.GetComponentsInChildren<Port>(true);
  // One port gives "has 1 port", none gives "has 0 ports". The ports that do exist are still
  // checked one by one below.
  if (ports.size() < 2)
    errors.push_back(
        {file, 0, root.Path(),
         fmt::format("has {} port{}; an order needs a departure and another port", ports.size(), ports.size() == 1 ? "" : "s")});
  for (const Port* port : ports) CheckPort(*port, file, english, errors);
}

// Reads each listed scene from its file, finds the level managers under its roots and checks the
// layouts they name.
void CheckLevelLayouts(std::vector<engine::ContentError>& errors) {
  // Shared by all scenes, so data used in several of them is checked once. Layouts are not
  // remembered and are walked each time a manager lists them.
  std::set<const LevelData*> checkedData;
  // Parsed once up front, as every port of every layout is compared with the same keys.
  const std::set<std::string> english = EnglishKeys();
  for (const std::string& scene : engine::SceneManager::SceneList()) {
    std::vector<engine::ContentError> readErrors;  // the scene pass reports these already
    auto roots = engine::SceneFile::Read(scene, readErrors);
    for (auto& r : roots) {
      for (const LevelManager* manager : r->GetComponentsInChildren<LevelManager>(true)) {
        // A wrong count is reported but does not end the check; with three entries, all three
        // layouts are still examined.
        if (manager->levels.size() != 2)
          errors.push_back(
              {scene, 0, Where(*manager, "LevelManager", "levels"),
               fmt::format("holds {} layout templates; the game needs two (even and odd levels)", manager->levels.size())});
        for (size_t i = 0; i < manager->levels.size(); ++i) {
          const engine::Template* layout = manager->levels[i].Get();
          // An entry can be unset or can have no root object. Both are reported with their index,
          // such as levels[1], and skipped because CheckLayout dereferences the root.
          if (!layout || !layout->Root()) {
            errors.push_back(
                {scene, 0, Where(*manager, "LevelManager", fmt::format("levels[{}]", i)), "is not a layout template"});
            continue;
          }
          CheckLayout(*layout, checkedData, english, errors);
        }
      }
    }
  }
}

// Initialising this constant is what adds the check, before main or at the latest when the file's
// code is first used. Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = engine::ContentChecks::Add("level layouts", &CheckLevelLayouts);

}  // namespace
