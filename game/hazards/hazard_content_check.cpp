// The hazards' part of --check-content: in every scene and template of the game, a shark cell whose
// sharks could not patrol (no waypoints) or come back (no spawn points), a cell without a usable
// shark template, a layout whose open shark cell has no spawner, and a vision cone too narrow to
// draw. Each would otherwise show only as an error in the log while a level plays.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"
#include "game/hazards/field_of_view.h"
#include "game/hazards/shark.h"
#include "game/hazards/shark_spawner.h"
#include "game/hazards/cataclysm_settings.h"
#include "game/hazards/waves_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

template <class T>
bool AnyAlive(const std::vector<engine::Ref<T>>& list) {
  return std::any_of(list.begin(), list.end(), [](const engine::Ref<T>& r) { return r.IsAlive(); });
}

void Walk(const engine::GameObject& g, const std::string& path,
          const std::function<void(const engine::GameObject&, const std::string&)>& fn) {
  fn(g, path);
  for (engine::Transform* child : g.transform().Children())
    Walk(child->gameObject(), path + "/" + child->gameObject().Name(), fn);
}

// Ceilings of the values whose size is work or memory every frame: past them a level hangs or fills
// the memory (a cone of 3e38 degrees casts rays without end, 100000 sharks never finish spawning).
constexpr int32_t kMaxSharks = 50;      // per spawner
constexpr float kMaxViewRays = 2000;    // per cone: viewAngle x meshResolution
constexpr float kMaxViewRadius = 1000;  // m; a level is a few hundred across
constexpr float kMaxWaves = 20;         // alive at once

// "is V; at most C (why)" when `value` is not within 0..ceiling (NaN is not either).
template <class T>
void Ceiling(const std::function<void(const std::string&, std::string)>& error, const std::string& where, T value, T ceiling,
             std::string_view why) {
  if (!(value >= T{} && value <= ceiling)) error(where, fmt::format("is {}; it must lie within 0-{} ({})", value, ceiling, why));
}

void CheckCeilings(const engine::GameObject& g, const std::function<void(const std::string&, std::string)>& error) {
  if (const auto* s = g.GetComponent<SharkSpawner>())
    Ceiling(error, "SharkSpawner.targetSharkCount", s->targetSharkCount, kMaxSharks, "sharks a cell keeps alive");
  if (const auto* f = g.GetComponent<FieldOfView>()) {
    Ceiling(error, "FieldOfView.viewAngle", f->viewAngle, 360.f, "degrees of a full turn");
    Ceiling(error, "FieldOfView.viewRadius", f->viewRadius, kMaxViewRadius, "metres a shark sees");
    if (f->viewAngle >= 0 && f->viewAngle <= 360 && !(f->meshResolution >= 0 && f->viewAngle * f->meshResolution <= kMaxViewRays))
      error("FieldOfView.meshResolution", fmt::format("is {}; viewAngle {} x meshResolution must lie within 0-{} rays a frame",
                                                      f->meshResolution, f->viewAngle, kMaxViewRays));
  }
  if (const auto* w = g.GetComponent<WavesManager>())
    Ceiling(error, "WavesManager.waveTargertCount", w->waveTargertCount, kMaxWaves, "waves alive at once");
  if (const auto* c = g.GetComponent<CataclysmSettings>(); c && c->waveTargetCount != -1)
    Ceiling(error, "CataclysmSettings.waveTargetCount", c->waveTargetCount, kMaxWaves,
            "waves alive at once; -1 keeps the manager's");
}

void CheckObject(const std::string& file, const engine::GameObject& g, const std::string& path,
                 std::vector<engine::ContentError>& errors) {
  auto error = [&](const std::string& where, std::string what) {
    errors.push_back({file, 0, "objects/" + path + "/" + where, std::move(what)});
  };
  CheckCeilings(g, error);
  if (const auto* s = g.GetComponent<SharkSpawner>()) {
    if (s->targetSharkCount > 0) {
      if (!AnyAlive(s->spawnPoints)) error("SharkSpawner.spawnPoints", "no spawn points: the cell's sharks would stay idle");
      if (!AnyAlive(s->sharkWaypoints)) error("SharkSpawner.sharkWaypoints", "no waypoints: the cell's sharks would stay idle");
      const engine::GameObject* root = s->sharkTemplate ? s->sharkTemplate->Root() : nullptr;
      if (!root) error("SharkSpawner.sharkTemplate", "no shark template: the cell makes no sharks");
      else if (!root->GetComponent<Shark>()) error("SharkSpawner.sharkTemplate", "the template has no Shark");
    }
  }
  if (const auto* c = g.GetComponent<CataclysmSettings>()) {
    if (c->sharksCellIsOpen && !(c->sharksCell && c->sharksCell->GetComponent<SharkSpawner>()))
      error("CataclysmSettings.sharksCell", "the shark cell is open but has no SharkSpawner");
  }
  if (const auto* f = g.GetComponent<FieldOfView>()) {
    if (f->viewAngle >= 0 && f->viewAngle <= 360 && f->StepCount() < 1)
      error("FieldOfView.meshResolution",
            fmt::format("viewAngle {} x meshResolution {} is below half a ray: the cone is not drawn", f->viewAngle,
                        f->meshResolution));
  }
}

void CheckHazards(std::vector<engine::ContentError>& errors) {
  const fs::path root = engine::Application::ContentDir();
  std::error_code ec;
  for (const char* folder : {"Game", "Scenes"}) {
    fs::path dir = root / folder;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
      if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
      std::string rel = fs::relative(entry.path(), root, ec).generic_string();
      std::vector<engine::ContentError> readErrors;  // the file's own errors are reported by the scene pass
      for (const auto& object : engine::SceneFile::Read(rel, readErrors))
        Walk(*object, object->Name(),
             [&](const engine::GameObject& g, const std::string& path) { CheckObject(rel, g, path, errors); });
    }
  }
}

const bool kRegistered = engine::ContentChecks::Add("hazards", &CheckHazards);

}  // namespace
