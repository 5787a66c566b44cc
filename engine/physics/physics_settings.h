// Physics settings from content: an asset at Settings/Physics.json (optional; without it gravity is
// (0, -9.81, 0), queries hit triggers and every layer touches every layer).
//
//   {"type": "PhysicsSettings",
//    "gravity": [0, -9.81, 0],
//    "queriesHitTriggers": true,
//    "layerNames": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Ship"],
//    "ignoreCollisions": [{"a": "Ship", "b": "Water"}]}
//
// `layerNames` names layers 0, 1, 2... (an empty text keeps the engine's name for that layer);
// `ignoreCollisions` lists layer pairs, by name or number, that never touch nor trigger each other.
// A world made after the asset is loaded starts from it; an unknown layer name is an error that names
// the file and the entry, and the entry is skipped.
#pragma once

#include "engine/physics/physics_world.h"
#include "engine/serialize/asset.h"

#include <string>
#include <vector>

namespace engine {

struct LayerPair {
  std::string a, b;  // layer names, or numbers 0-31 as text
  void Visit(FieldVisitor& v);
};

class PhysicsSettings : public Asset {
 public:
  static constexpr const char* kPath = "Settings/Physics.json";

  Vec3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
  std::vector<std::string> layerNames;
  std::vector<LayerPair> ignoreCollisions;

  void Visit(FieldVisitor& v) override;
  void OnLoaded() override;  // gives the layers their names

  // The collision matrix these settings describe (errors name the asset and the entry).
  LayerCollisionMatrix BuildMatrix() const;
  // The content's settings (kPath), or null when the content has none.
  static std::shared_ptr<PhysicsSettings> Find();
};

// A layer by name or by number ("8"); -1 when neither.
int ParseLayer(std::string_view nameOrNumber);

}  // namespace engine
