// The Scene owns every GameObject of the running game, dispatches the per-frame hooks and carries out
// deferred destroys. One scene is active at a time (Scene::Active()); objects marked persistent
// survive a scene load.
#pragma once

#include "engine/core/game_object.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// A module that lives with a scene (physics world, navigation, renderer...). Created on demand by
// Scene::System<T>(); its hooks run from the player loop.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void OnObjectDestroyed(GameObject& object) {}  // before the object is deleted
  virtual void OnSceneCleared() {}                       // after a load removed the old objects
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene the game runs in. Tests may install their own with SetActive.
  static Scene& Active();
  static void SetActive(Scene* scene);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Creates an active root object (its hooks run as components are added).
  GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Takes a free object tree into the scene under `parent` (or as a root) and runs its hooks, unless
  // a build is open (BeginBuild), in which case they run at EndBuild in tree order.
  GameObject& Adopt(std::unique_ptr<GameObject> object, Transform* parent = nullptr, bool worldPositionStays = false);

  // While a build is open, creation hooks wait; EndBuild runs them for every object adopted since,
  // in the order adopted, each tree depth first.
  void BeginBuild();
  void EndBuild();
  bool Building() const { return buildDepth_ > 0; }

  // Destroy at the end of the frame; DestroyImmediate now (for tools and tests).
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);
  // Destroys every object, the persistent ones too (tests, shutdown).
  void Clear();
  // Destroys every object that is not persistent (a scene load does this first).
  void ClearForLoad();

  const std::vector<GameObject*>& Roots() const { return roots_; }
  size_t ObjectCount() const;

  // Lookups over the hierarchy in order (roots in order, each depth first).
  template <class T>
  T* FindFirst() const;  // first T whose object is active in the hierarchy
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const;
  GameObject* FindByName(std::string_view name) const;  // active objects only
  GameObject* FindWithTag(std::string_view tag) const;  // active objects only
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  // "Root/Child/Name"; inactive objects included. Patterns as PathPattern has them ("**/Name" at any
  // depth, "Canvas/*", "Box?"); FindPath gives the first match in hierarchy order.
  GameObject* FindPath(std::string_view path) const;
  std::vector<GameObject*> FindPaths(std::string_view pattern) const;
  void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true) const;

  // Scene systems (physics, navigation, rendering...).
  template <class T>
  T& System() {
    auto it = systems_.find(typeid(T));
    if (it == systems_.end()) it = systems_.emplace(typeid(T), std::make_unique<T>(*this)).first;
    return static_cast<T&>(*it->second);
  }
  template <class T>
  T* FindSystem() const {
    auto it = systems_.find(typeid(T));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // The player loop's stages.
  void RunFirstFrames();
  void RunFrame();
  void RunAfterFrame();
  void RunPhysicsStep();
  void FlushDestroys();

  // Called before an object is deactivated or destroyed: rx ends its bound work here.
  using ObjectListener = std::function<void(GameObject&)>;
  int AddDeactivateListener(ObjectListener fn);
  void RemoveDeactivateListener(int id);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct HookList {
    std::vector<Component*> items;
    bool dirty = false;
    int iterating = 0;
    void Add(Component* c, int32_t& slot);
    void Remove(int32_t& slot);
    void Compact(HookSlot Component::*slotMember);
  };
  // One list per concrete type, so that a registered type's hook runs in a tight non-virtual loop
  // (batch order is the order types were first activated; within a type, activation order).
  struct HookSet {
    struct Batch {
      HookBatchFn run = nullptr;  // null: virtual calls with the unused-hook check
      HookList list;
    };
    std::vector<Batch> batches;
    void Add(Component* c, HookSlot& slot, HookBatchFn run);
    void Remove(HookSlot& slot);
  };
  template <class Call>
  void RunHookSet(HookSet& set, HookSlot Component::*slot, uint8_t unusedBit, Call call);

  void AttachRoot(std::unique_ptr<GameObject> object, int index = -1);
  std::unique_ptr<GameObject> DetachRoot(GameObject& object);
  void AwakeTree(GameObject& root);
  void ComponentActivated(Component& c);
  void AddToHookSets(Component& c);
  void ComponentDeactivated(Component& c);
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& c);
  void NotifyDeactivate(GameObject& g);

  std::string name_;
  std::vector<std::unique_ptr<GameObject>> ownedRoots_;  // unordered; roots_ keeps the order
  std::vector<GameObject*> roots_;
  std::vector<Ref<GameObject>> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  std::vector<Ref<GameObject>> pendingAwake_;
  int buildDepth_ = 0;
  HookSet frame_, afterFrame_, physics_;
  HookList firstFrame_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
  std::vector<std::pair<int, ObjectListener>> deactivateListeners_;
  int nextListener_ = 1;
};

template <class T>
T* Scene::FindFirst() const {
  T* found = nullptr;
  std::function<bool(GameObject&)> walk = [&](GameObject& g) {
    if (!g.ActiveInHierarchy()) return false;
    if ((found = g.GetComponent<T>())) return true;
    for (Transform* c : g.transform().Children())
      if (walk(c->gameObject())) return true;
    return false;
  };
  for (GameObject* r : roots_)
    if (walk(*r)) break;
  return found;
}

template <class T>
std::vector<T*> Scene::FindAll(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* r : roots_) r->AppendComponentsInChildren<T>(includeInactive, out);
  return out;
}

// Shorthands for the active scene.
inline void Destroy(GameObject* o) { Scene::Active().Destroy(o); }
inline void Destroy(Component* c) { Scene::Active().Destroy(c); }

}  // namespace engine
