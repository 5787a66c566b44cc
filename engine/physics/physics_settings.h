// Physics settings from content: an asset at Settings/Physics.json (optional; without it gravity is
// (0, -9.81, 0), queries hit triggers and every layer touches every layer).
//
//   {"type": "PhysicsSettings",
//    "gravity": [0, -9.81, 0],
//    "queriesHitTriggers": true,
//    "layerNames": ["", "", "", "", "", "", "", "", "Ship", "Shark", "Rocks"],
//    "ignoreCollisions": [{"a": "Ship", "b": "Water"}]}
//
// `layerNames` names layers 0, 1, 2... (an empty text keeps the engine's name for that layer);
// `ignoreCollisions` lists layer pairs, by name or number, that never touch nor trigger each other.
// The names hold from the moment the scene list is read (ApplyLayerNames), so scenes, templates and
// layer masks may name layers before any physics world exists. A world made after that starts from
// these settings; an unknown layer name is an error that names the file and the entry (logged when a
// world is made, listed by --check-content), and the entry is skipped.
#pragma once

#include "engine/physics/physics_world.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/content_error.h"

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

  // The collision matrix these settings describe. Entries naming no layer are skipped, each with an
  // error naming the asset and the entry: into `errors` when given, else to the log.
  LayerCollisionMatrix BuildMatrix(std::vector<ContentError>* errors = nullptr) const;
  // The content's settings (kPath), or null when the content has none.
  static std::shared_ptr<PhysicsSettings> Find();
  // Names the 32 layers as the content's settings do, the engine's names elsewhere (names of an
  // earlier content folder go). Silent: a broken settings file is reported when a world is made and
  // by --check-content. The scene list calls it whenever it is read.
  static void ApplyLayerNames();

 private:
  void NameLayers() const;
};

// A layer by name or by number ("8"); -1 when neither.
int ParseLayer(std::string_view nameOrNumber);

}  // namespace engine
