// Named pools of template instances. Spawn hands out an inactive instance of the template (placed,
// parented, then activated) or instantiates a new one when none is free; Despawn deactivates an
// instance and puts it back under its pool's container for the next Spawn. A pool may hold several
// templates; each keeps its own spares. Instances are held by Ref, so one that somebody destroys is
// simply let go. Pools are made by a PoolManager in the scene (pool_manager.h) and live as long as it.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Template;
class Transform;

class Pool {
 public:
  Pool(std::string name, Transform* container, const Object* owner);

  const std::string& Name() const { return name_; }
  Transform* Container() const { return container_.Get(); }  // where spares wait; null = scene root
  const Object* Owner() const { return owner_.Get(); }
  bool OwnerWasSet() const { return owner_.IsSet(); }
  // Made by `owner` (null: made by code without an owner).
  bool OwnerIs(const Object* owner) const { return owner ? owner_.Get() == owner : !owner_.IsSet(); }

  // Adds a template (kept alive by the pool) and makes `preload` inactive spares of it now.
  void AddTemplate(const std::shared_ptr<Template>& t, int preload = 0);
  // The first template added; null when the pool has none.
  const GameObject* DefaultPrototype() const;

  // An active instance of `prototype` (a template root) at the world pose, under `parent` (null: the
  // container). Null when the prototype is missing.
  GameObject* Spawn(const GameObject& prototype, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
  GameObject* Spawn(const Vec3& position, const Quat& rotation, Transform* parent = nullptr);  // default template
  // Deactivates a spawned instance and keeps it for reuse; false when it is not out of this pool.
  bool Despawn(GameObject& object);
  bool IsSpawned(const GameObject& object) const;
  bool IsAvailable(const GameObject& object) const;  // despawned and waiting

  int SpawnedCount() const;    // instances out of the pool and alive
  int AvailableCount() const;  // spares waiting and alive

 private:
  struct Group {
    std::shared_ptr<Template> asset;  // keeps the prototype alive when it came from an asset
    Ref<GameObject> prototype;
    std::vector<Ref<GameObject>> spawned;
    std::vector<Ref<GameObject>> available;
  };
  Group* FindGroup(const GameObject& prototype);
  Group& GroupFor(const GameObject& prototype);
  GameObject& MakeSpare(Group& g);
  static void Prune(std::vector<Ref<GameObject>>& list);

  std::string name_;
  Ref<Transform> container_;
  Ref<Object> owner_;
  std::vector<std::unique_ptr<Group>> groups_;  // by pointer: spawn hooks may add groups meanwhile
};

class Pools {
 public:
  // The pool with this name, or null.
  static Pool* Get(std::string_view name);
  // Shorthands that log an error naming the pool when it does not exist. With an explicit template,
  // a missing pool still yields a (non-pooled) instance so that the game goes on.
  static GameObject* Spawn(std::string_view pool, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
  static GameObject* Spawn(std::string_view pool, const GameObject& prototype, const Vec3& position, const Quat& rotation,
                           Transform* parent = nullptr);
  static GameObject* Spawn(std::string_view pool, const Template& t, const Vec3& position, const Quat& rotation,
                           Transform* parent = nullptr);
  // Returns the object to whichever pool spawned it. An object of no pool is destroyed (with a
  // warning): despawning says that it is no longer needed.
  static bool Despawn(GameObject& object);
  static bool Despawn(std::string_view pool, GameObject& object);  // `pool` only checks the caller's intent

  // Registry (PoolManager uses these). A name belongs to one pool at a time; Create returns the
  // existing pool when `owner` already holds that name, and null (with an error) when another does.
  static Pool* Create(const std::string& name, Transform* container, const Object* owner);
  static void RemoveOwnedBy(const Object* owner);
  static std::vector<Pool*> All();
};

}  // namespace engine
