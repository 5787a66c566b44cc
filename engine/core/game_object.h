// GameObject: a named node of the scene with a tag, a layer (0-31), an own active flag, a Transform and
// components in the order added. The Scene owns it; it owns its Transform and components.
#pragma once

#include "engine/core/transform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// dynamic_cast from a component to T, remembered per concrete class (Component::ClassIndex): the
// cast's answer and the pointer's adjustment are the same for every object of one class, and
// GetComponent runs in per-frame hooks, where the runtime's cast with its name comparisons was a
// tenth of the frame. A class not seen before by this T takes the runtime's cast once. Main thread
// only, as the scene is.
template <class T>
T* ComponentCast(Component* c) {
  if (!c) return nullptr;
  constexpr std::ptrdiff_t kUnknown = PTRDIFF_MAX, kNoMatch = PTRDIFF_MIN;
  static std::vector<std::ptrdiff_t> offsets;  // by class index
  const uint32_t index = c->ClassIndex();
  if (index < offsets.size() && offsets[index] != kUnknown)
    return offsets[index] == kNoMatch ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offsets[index]);
  T* t = dynamic_cast<T*>(c);
  if (index >= offsets.size()) offsets.resize(index + 1, kUnknown);
  offsets[index] = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNoMatch;
  return t;
}

class GameObject : public Object {
 public:
  // A free object (no scene) until a Scene adopts it; a template prototype stays free forever.
  explicit GameObject(std::string name = "GameObject", std::unique_ptr<Transform> transform = nullptr);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);  // clamped to 0-31

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() const { return *transform_; }
  Scene* GetScene() const { return scene_; }
  std::string DisplayName() const override { return Path(); }
  std::string Path() const;  // "Root/Child/Name"

  // Components. AddComponent on a live active object runs the new component's OnCreate/OnActivate
  // before it returns; during a scene build they wait for the build to finish.
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
  }
  Component& AddComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then descendants depth first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Self first, then each parent up to the root.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // GetComponentsInChildren's walk, appending to `out`.
  template <class T>
  void AppendComponentsInChildren(bool includeInactive, std::vector<T*>& out) const;

  // Builds a free tree (loaders, tools): takes `child` as the last child of this object. For objects
  // in a scene use Transform::SetParent or Scene::Adopt.
  GameObject& AddChild(std::unique_ptr<GameObject> child, bool worldPositionStays = false);

  // Walks this object and its descendants depth first (each before its children).
  void ForEachInHierarchy(const std::function<void(GameObject&)>& fn, bool includeInactive = true);

  // Marked objects survive scene loads (they are moved to the root).
  void SetPersistent(bool persistent);
  bool Persistent() const { return persistent_; }
  bool DestroyRequested() const { return destroyRequested_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;

  void RefreshActiveState();               // recomputes activeInHierarchy for this subtree, with hooks
  void ApplyHierarchyActive(bool active);  // runs hooks for one object
  void SetSceneRecursive(Scene* scene);
  std::unique_ptr<GameObject> ReleaseChild(GameObject& child);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // true only inside a scene
  bool persistent_ = false;
  bool destroyRequested_ = false;
  bool destroying_ = false;
  bool awake_ = false;  // part of a live scene: hooks run (false while a build is pending)
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> owned_;      // children; Transform keeps their order
  std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
  Scene* scene_ = nullptr;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && scene_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->Children()) {
    if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  AppendComponentsInChildren(includeInactive, out);
  return out;
}

template <class T>
void GameObject::AppendComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
  if (!includeInactive && !activeInHierarchy_ && scene_) return;
  for (auto& c : components_)
    if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
  for (Transform* child : transform_->Children()) child->gameObject().AppendComponentsInChildren(includeInactive, out);
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->Parent()) {
    const GameObject& g = t->gameObject();
    if (!includeInactive && !g.activeInHierarchy_ && g.scene_) continue;
    if (auto* c = g.GetComponent<T>()) return c;
  }
  return nullptr;
}

}  // namespace engine
