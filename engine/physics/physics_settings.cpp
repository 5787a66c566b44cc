#include "engine/physics/physics_settings.h"

#include "engine/core/application.h"
#include "engine/core/field_visitor.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/content_error.h"
#include "engine/serialize/scene_manager.h"

#include <charconv>
#include <filesystem>

namespace engine {

ENGINE_REGISTER_ASSET(PhysicsSettings);

void LayerPair::Visit(FieldVisitor& v) {
  v.Field("a", a);
  v.Field("b", b);
}

void PhysicsSettings::Visit(FieldVisitor& v) {
  Asset::Visit(v);
  v.Field("gravity", gravity);
  v.Field("queriesHitTriggers", queriesHitTriggers);
  v.Field("layerNames", layerNames);
  v.Field("ignoreCollisions", ignoreCollisions);
}

void PhysicsSettings::OnLoaded() {
  if (layerNames.size() > 32)
    Log::Error(
        fmt::format("{}: layerNames has {} entries; only 32 layers exist, the rest are ignored", AssetPath(), layerNames.size()));
  NameLayers();
}

void PhysicsSettings::NameLayers() const {
  for (size_t i = 0; i < layerNames.size() && i < 32; ++i)
    if (!layerNames[i].empty()) Layers::SetName(static_cast<int>(i), layerNames[i]);
}

void PhysicsSettings::ApplyLayerNames() {
  Layers::ResetNames();
  // The asset may come from the cache, where OnLoaded has already run: name the layers here as well.
  std::vector<ContentError> ignored;
  if (auto settings = std::dynamic_pointer_cast<PhysicsSettings>(Assets::Load(kPath, &ignored))) settings->NameLayers();
}

int ParseLayer(std::string_view s) {
  int n = -1;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec == std::errc() && end == s.data() + s.size()) return n >= 0 && n < 32 ? n : -1;
  return Layers::IndexOf(s);
}

LayerCollisionMatrix PhysicsSettings::BuildMatrix(std::vector<ContentError>* errors) const {
  LayerCollisionMatrix m;
  for (size_t i = 0; i < ignoreCollisions.size(); ++i) {
    const LayerPair& p = ignoreCollisions[i];
    int a = ParseLayer(p.a), b = ParseLayer(p.b);
    if (a < 0 || b < 0) {
      ContentError e{AssetPath(), 0, fmt::format("ignoreCollisions[{}].{}", i, a < 0 ? "a" : "b"),
                     fmt::format("no layer named '{}'", a < 0 ? p.a : p.b)};
      if (errors) errors->push_back(std::move(e));
      else Log::Error(e.ToString() + "; the entry is skipped");
      continue;
    }
    m.Set(a, b, false);
  }
  return m;
}

namespace {

// What a world would log when it is made, listed by --check-content instead (the file's own syntax
// and field errors are found when every asset is loaded).
void CheckPhysicsSettings(std::vector<ContentError>& errors) {
  std::vector<ContentError> ignored;
  if (auto settings = std::dynamic_pointer_cast<PhysicsSettings>(Assets::Load(PhysicsSettings::kPath, &ignored)))
    settings->BuildMatrix(&errors);
}

[[maybe_unused]] const bool kCheckRegistered = ContentChecks::Add("physics settings", &CheckPhysicsSettings);
// Scene files may name layers, so the names must be known as soon as a content folder is read.
[[maybe_unused]] const bool kLayerNamesHooked = (SceneManager::AddContentReadHook([] { PhysicsSettings::ApplyLayerNames(); }),
                                                 true);

}  // namespace

std::shared_ptr<PhysicsSettings> PhysicsSettings::Find() {
  std::vector<ContentError> errors;
  auto asset = Assets::Load(kPath, &errors);
  if (!asset) {
    // No file is fine (defaults); a file that does not load is the content's mistake.
    std::error_code ec;
    if (std::filesystem::exists(Application::ContentDir() / kPath, ec))
      for (const ContentError& e : errors) Log::Error(e.ToString() + " (using the default physics settings)");
    return nullptr;
  }
  auto settings = std::dynamic_pointer_cast<PhysicsSettings>(asset);
  if (!settings)
    Log::Error(fmt::format("{}: is a {}, not PhysicsSettings; using the default physics settings", kPath, asset->TypeName()));
  return settings;
}

}  // namespace engine
