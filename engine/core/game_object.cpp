/*
 * Owns a tree of objects and their components, and turns changes of active state into component
 * hooks. A change in SetActive goes through RefreshActiveState, which works out the effective
 * state, applies it to this object's components and then descends to the children. Hooks can
 * destroy or reshape the tree while it is being walked, so the walks hold Refs and check them
 * after each call.
 */
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(std::string name, std::unique_ptr<Transform> transform) : name_(std::move(name)) {
  if (!transform) transform = std::make_unique<Transform>();
  // The Transform goes in first, which is what makes it the last to be popped in the destructor.
  transform_ = transform.get();
  transform_->gameObject_ = this;
  components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
  // Children first, then our components in reverse order, the Transform last.
  owned_.clear();
  while (!components_.empty()) components_.pop_back();
}

void GameObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

std::string GameObject::Path() const {
  std::string path = name_;
  // Each ancestor is put in front, so "Hook" under "Crane" under "Dock" gives "Dock/Crane/Hook".
  for (const Transform* t = transform_->Parent(); t; t = t->Parent()) path.insert(0, t->gameObject().Name() + "/");
  return path;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  if (scene_ && awake_ && activeInHierarchy_) {
    // Set before the call, so a state change made inside OnCreate cannot run it a second time. On
    // an inactive object both hooks wait for ApplyHierarchyActive.
    c.created_ = true;
    c.OnCreate();
    if (IsAlive(&c) && c.enabled_ && activeInHierarchy_ && !c.activeHooked_) scene_->ComponentActivated(c);
  }
  return c;
}

GameObject& GameObject::AddChild(std::unique_ptr<GameObject> child, bool worldPositionStays) {
  GameObject& g = *child;
  if (scene_) {
    // In a scene, adoption keeps the hook rules in one place.
    return scene_->Adopt(std::move(child), transform_, worldPositionStays);
  }
  // The world pose must be read before the parent link changes, since it depends on the parent.
  Vec3 wp = g.transform_->Position();
  Quat wr = g.transform_->Rotation();
  g.transform_->parent_ = transform_;
  transform_->children_.push_back(g.transform_);
  owned_.push_back(std::move(child));
  g.transform_->dirty_ = false;
  g.transform_->MarkDirty();
  if (worldPositionStays) {
    g.transform_->SetRotation(wr);
    g.transform_->SetPosition(wp);
  }
  return g;
}

// Hands ownership to the caller, or returns null when the child is not directly owned here, such
// as a grandchild. The scene pointer and active flags are left as they were.
std::unique_ptr<GameObject> GameObject::ReleaseChild(GameObject& child) {
  for (auto it = owned_.begin(); it != owned_.end(); ++it) {
    if (it->get() == &child) {
      std::unique_ptr<GameObject> out = std::move(*it);
      owned_.erase(it);
      auto& kids = transform_->children_;
      kids.erase(std::remove(kids.begin(), kids.end(), child.transform_), kids.end());
      child.transform_->parent_ = nullptr;
      return out;
    }
  }
  return nullptr;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (scene_) RefreshActiveState();
}

void GameObject::RefreshActiveState() {
  Transform* p = transform_->Parent();
  bool should = activeSelf_ && (!p || p->gameObject().activeInHierarchy_) && scene_ != nullptr;
  // Children depend on this object only through its effective state, so if that is unchanged the
  // whole subtree can be skipped.
  if (should == activeInHierarchy_) return;
  if (!should && scene_ && awake_) scene_->NotifyDeactivate(*this);
  ApplyHierarchyActive(should);
  // A hook may have destroyed us immediately or changed the hierarchy; walk what is there now.
  Ref<GameObject> self(this);
  std::vector<Ref<Transform>> kids(transform_->Children().begin(), transform_->Children().end());
  for (auto& k : kids) {
    if (!self) return;
    // A child that a hook destroyed or moved to another parent is passed over.
    if (k && k->Parent() == transform_) k->gameObject().RefreshActiveState();
  }
}

void GameObject::ApplyHierarchyActive(bool active) {
  // Stored before the walk, so hooks already see the new state, and a hook that reverses it can be
  // noticed below.
  activeInHierarchy_ = active;
  if (!scene_ || !awake_) return;
  Ref<GameObject> self(this);
  // Index walk: a hook may add components to this object.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    Ref<Component> cref(c);
    if (active) {
      if (!activeInHierarchy_) return;  // a hook deactivated us again
      if (!c->created_) {
        c->created_ = true;
        c->OnCreate();
        if (!self || !cref) return;
      }
      if (c->enabled_ && activeInHierarchy_ && !c->activeHooked_) scene_->ComponentActivated(*c);
    } else if (c->activeHooked_) {
      scene_->ComponentDeactivated(*c);
    }
    if (!self) return;
  }
}

// Changes pointers only; no hook runs and no active state is refreshed.
void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (Transform* c : transform_->Children()) c->gameObject().SetSceneRecursive(scene);
}

void GameObject::ForEachInHierarchy(const std::function<void(GameObject&)>& fn, bool includeInactive) {
  // An inactive object hides its whole subtree. Outside a scene the active flag is not consulted.
  if (!includeInactive && scene_ && !activeInHierarchy_) return;
  fn(*this);
  // Copied so that fn may add or remove children during the walk.
  std::vector<Transform*> kids = transform_->Children();
  for (Transform* c : kids) c->gameObject().ForEachInHierarchy(fn, includeInactive);
}

void GameObject::SetPersistent(bool persistent) {
  // A persistent object has to be a root, so it leaves its parent first. Clearing the flag does
  // not put it back.
  if (persistent && transform_->Parent()) transform_->SetParent(nullptr, true);
  persistent_ = persistent;
}

}  // namespace engine
