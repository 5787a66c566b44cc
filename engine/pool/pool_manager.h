// PoolManager: the scene component that makes the named pools, from a list in content:
//   {"type": "PoolManager", "pools": [{"name": "CoinsPool", "template": "Templates/Coin.json",
//                                      "preload": 20, "parent": "#Canvas/Coins"}]}
// `parent` is where the pool's spares wait and where spawns go by default (the manager's own object
// when unset). Entries that share a name make one pool of several templates. The pools are made when
// the manager is created and removed when it is destroyed (their spares are its children, or the
// parent's, and go with the scene).
#pragma once

#include "engine/core/component.h"
#include "engine/core/field_visitor.h"
#include "engine/serialize/scene_file.h"

#include <string>
#include <vector>

namespace engine {

class PoolManager : public Component {
 public:
  struct Entry {
    std::string name;
    AssetRef<Template> prefab;  // "template" in files
    int preload = 0;            // spares made at creation
    Ref<Transform> parent;      // null: the manager's object

    void Visit(FieldVisitor& v);
  };

  std::vector<Entry> pools;

  ~PoolManager() override;
  void Visit(FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace engine
