#include "engine/physics/physics_settings.h"

#include "engine/core/application.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/serialize/content_error.h"
#include "engine/serialize/field_visitor.h"
#include "engine/serialize/type_registry.h"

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
    Log::Error(fmt::format("{}: layerNames has {} entries; only 32 layers exist, the rest are ignored", AssetPath(), layerNames.size()));
  for (size_t i = 0; i < layerNames.size() && i < 32; ++i)
    if (!layerNames[i].empty()) Layers::SetName(static_cast<int>(i), layerNames[i]);
}

int ParseLayer(std::string_view s) {
  int n = -1;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec == std::errc() && end == s.data() + s.size()) return n >= 0 && n < 32 ? n : -1;
  return Layers::IndexOf(s);
}

LayerCollisionMatrix PhysicsSettings::BuildMatrix() const {
  LayerCollisionMatrix m;
  for (size_t i = 0; i < ignoreCollisions.size(); ++i) {
    const LayerPair& p = ignoreCollisions[i];
    int a = ParseLayer(p.a), b = ParseLayer(p.b);
    if (a < 0 || b < 0) {
      Log::Error(fmt::format("{}: ignoreCollisions[{}]: no layer named '{}'; the entry is skipped", AssetPath(), i,
                             a < 0 ? p.a : p.b));
      continue;
    }
    m.Set(a, b, false);
  }
  return m;
}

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
  if (!settings) Log::Error(fmt::format("{}: is a {}, not PhysicsSettings; using the default physics settings", kPath, asset->TypeName()));
  return settings;
}

}  // namespace engine
