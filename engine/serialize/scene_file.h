// Scene and template files (JSON). The format:
//   {"objects": [ {"name": "Ship", "tag": "Player", "layer": 8, "active": true,
//                  "position": [0,0,0], "euler": [0,90,0], "scale": [1,1,1],
//                  "rect": {"anchorMin": [0,0], ...}            (a registered transform kind: the UI's rect)
//                  "components": [ {"type": "Rigidbody", "enabled": true, "mass": 2} ],
//                  "children": [ ... ] } ]}
// A template file holds exactly one root object. References to objects or components in the same
// file are "#Path/To/Object" and "#Path/To/Object:ComponentType" (paths from the file's roots);
// references to assets and templates are the file's path in the content folder ("Settings/Data.json").
#pragma once

#include "engine/core/game_object.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/content_error.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Scene;

// A template: a prototype object tree that lives outside every scene and is copied by Instantiate.
class Template : public Asset {
 public:
  GameObject* Root() const { return root_.get(); }
  void SetRoot(std::unique_ptr<GameObject> root) { root_ = std::move(root); }

 private:
  std::unique_ptr<GameObject> root_;
};

// A kind of transform other than the plain one, chosen by a key of the object record (the UI's
// "rect"). The module that owns the kind registers it, so that serialize knows no transform but the
// core one: the key's object holds the kind's own fields by name.
struct TransformKind {
  std::string key;                  // the object record's key, e.g. "rect"
  std::vector<std::string> fields;  // the keys its object may hold (fields of the transform's Visit)
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Transform>()> create;
};

class SceneFile {
 public:
  // Registered from static initialisers; a second kind under the same key replaces the first.
  static void RegisterTransformKind(TransformKind kind);

  // Reads a scene or template file into free object trees; nothing is adopted by a scene and no hook
  // runs. On any error the result is empty and `errors` says why (nothing half-built escapes).
  static std::vector<std::unique_ptr<GameObject>> Read(const std::string& path, std::vector<ContentError>& errors);
  static std::vector<std::unique_ptr<GameObject>> ReadText(const std::string& text, const std::string& pathForMessages,
                                                           std::vector<ContentError>& errors);

  // Loads a scene file into `scene` (adding to what is there) and runs the hooks: every object and
  // component is built first, then OnEdited, then OnCreate/OnActivate in file order.
  static bool LoadInto(Scene& scene, const std::string& path, std::vector<ContentError>& errors);
  // Builds trees that Read gave into `scene`, with the hooks as LoadInto runs them.
  static void BuildInto(Scene& scene, std::vector<std::unique_ptr<GameObject>> roots);

  // Serialises objects back to the file format (tools, the round-trip tests).
  static std::string Write(const std::vector<const GameObject*>& roots);
};

// Copies `original` (a scene object or a template root) into the active scene under `parent`; every
// reference that points inside the copied tree is remapped to the copy. The copy's hooks have run
// when it returns.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
// Copies a free tree without adopting it (pools keep spares, tools build prototypes).
std::unique_ptr<GameObject> CloneTree(const GameObject& original);

}  // namespace engine
