// The scene: its objects, their hooks in batches, deferred destroys and lookups.
// Sections: hook lists · scene · destroying · dispatch · listeners and lookups.
#include "engine/core/scene.h"

#include "engine/core/log.h"
#include "engine/core/path_pattern.h"
#include "engine/core/type_registry.h"

#include <algorithm>

namespace engine {

// ---- hook lists ----------------------------------------------------------------------------------

void Scene::HookList::Add(Component* c, int32_t& slot) {
  // A slot of 0 or more means the component is already listed, so a second Add changes nothing and
  // it still runs once per pass.
  if (slot >= 0) return;
  slot = static_cast<int32_t>(items.size());
  items.push_back(c);
}

// Blanks the entry instead of erasing it: a loop walking the list by index then neither skips nor
// repeats a component, and the slots other components hold stay right.
void Scene::HookList::Remove(int32_t& slot) {
  if (slot < 0) return;
  items[static_cast<size_t>(slot)] = nullptr;
  slot = -1;
  dirty = true;
}

// Closes the blanks in order and rewrites each kept component's slot through `slotMember`: [A,
// null, C] becomes [A, C] and C's slot goes from 2 to 1. It waits while a loop is running, since
// moving entries under it would make it miss some.
void Scene::HookList::Compact(HookSlot Component::*slotMember) {
  if (!dirty || iterating > 0) return;
  size_t w = 0;
  for (size_t r = 0; r < items.size(); ++r) {
    if (!items[r]) continue;
    items[w] = items[r];
    (items[w]->*slotMember).index = static_cast<int32_t>(w);
    ++w;
  }
  items.resize(w);
  dirty = false;
}

// Components with the same `run` function share a batch, and those with a null one share another.
// A batch that empties stays in place, so the batch numbers stored in other slots remain valid.
void Scene::HookSet::Add(Component* c, HookSlot& slot, HookBatchFn run) {
  if (slot.index >= 0) return;
  size_t b = 0;
  while (b < batches.size() && batches[b].run != run) ++b;
  if (b == batches.size()) batches.push_back({run, {}});
  slot.batch = static_cast<int32_t>(b);
  batches[b].list.Add(c, slot.index);
}

// Does nothing for a component that is not listed, so callers can remove from every set without
// knowing which ones hold it.
void Scene::HookSet::Remove(HookSlot& slot) {
  if (slot.index < 0) return;
  batches[static_cast<size_t>(slot.batch)].list.Remove(slot.index);
  slot.batch = -1;
}

// A batch with a `run` function is handed its whole list, blanks included; otherwise `call` runs
// for one component at a time. In that loop the size is read again on each turn, so a component
// that a hook adds to the same list still runs in this pass.
template <class Call>
void Scene::RunHookSet(HookSet& set, HookSlot Component::*slot, uint8_t unusedBit, Call call) {
  for (size_t b = 0; b < set.batches.size(); ++b) {
    HookList& l = set.batches[b].list;
    ++l.iterating;
    if (HookBatchFn run = set.batches[b].run) {
      run(l.items);
    } else {
      for (size_t i = 0; i < l.items.size(); ++i) {
        Component* c = l.items[i];
        if (!c) continue;
        call(*c);
        // The hook may have destroyed `c`. Removal blanks the entry, so comparing the entry first
        // ensures `c` is read only while still listed. A component whose unused bit is set by now
        // leaves the list and costs nothing in later frames.
        if (l.items[i] == c && (c->unusedHooks_ & unusedBit)) l.Remove((c->*slot).index);
      }
    }
    --l.iterating;
    l.Compact(slot);
  }
}

// ---- scene ---------------------------------------------------------------------------------------

namespace {
Scene* gActive = nullptr;
}

Scene::Scene() = default;

// Clear comes first so that destroy hooks calling Active() still get this scene and not the
// fallback.
Scene::~Scene() {
  Clear();
  if (gActive == this) gActive = nullptr;
}

Scene& Scene::Active() {
  if (!gActive) {
    static Scene* fallback = new Scene();  // lives for the whole run
    gActive = fallback;
  }
  return *gActive;
}

void Scene::SetActive(Scene* scene) { gActive = scene; }

size_t Scene::ObjectCount() const {
  size_t n = 0;
  ForEachObject([&](GameObject&) { ++n; });
  return n;
}

// Roots are kept twice: ownedRoots_ owns them, roots_ gives their order. An index below 0 or past
// the end appends.
void Scene::AttachRoot(std::unique_ptr<GameObject> object, int index) {
  GameObject* g = object.get();
  g->transform_->parent_ = nullptr;
  ownedRoots_.push_back(std::move(object));
  if (index < 0 || index > static_cast<int>(roots_.size())) roots_.push_back(g);
  else roots_.insert(roots_.begin() + index, g);
}

// Hands ownership to the caller, or returns null when the object is not a root here. The pointer
// is moved out before the erase, which would otherwise delete the object.
std::unique_ptr<GameObject> Scene::DetachRoot(GameObject& object) {
  for (auto it = ownedRoots_.begin(); it != ownedRoots_.end(); ++it) {
    if (it->get() == &object) {
      std::unique_ptr<GameObject> out = std::move(*it);
      ownedRoots_.erase(it);
      roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
      return out;
    }
  }
  return nullptr;
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
  return Adopt(std::make_unique<GameObject>(std::move(name)), parent, false);
}

GameObject& Scene::Adopt(std::unique_ptr<GameObject> object, Transform* parent, bool worldPositionStays) {
  GameObject& g = *object;
  // A parent from another scene is ignored and the object becomes a root.
  if (parent && parent->gameObject().scene_ != this) parent = nullptr;
  // The world pose is read before linking, because the new parent changes what the local values
  // mean in the world.
  Vec3 wp = g.transform_->Position();
  Quat wr = g.transform_->Rotation();
  g.SetSceneRecursive(this);
  // The subtree counts as not awake until AwakeTree runs. An old destroy request is forgotten too,
  // since Destroy ignores objects that still carry the flag.
  std::function<void(GameObject&)> unawake = [&](GameObject& o) {
    o.awake_ = false;
    o.destroyRequested_ = false;
    for (Transform* c : o.transform_->Children()) unawake(c->gameObject());
  };
  unawake(g);
  if (parent) {
    g.transform_->parent_ = parent;
    parent->children_.push_back(g.transform_);
    parent->gameObject().owned_.push_back(std::move(object));
  } else {
    AttachRoot(std::move(object));
  }
  g.transform_->dirty_ = false;
  g.transform_->MarkDirty();
  if (worldPositionStays) {
    g.transform_->SetRotation(wr);
    g.transform_->SetPosition(wp);
  }
  // Sets the flags top down without running hooks; AwakeTree runs those later. An active child
  // under an inactive object gets false, and a root counts as having an active parent.
  std::function<void(GameObject&, bool)> flags = [&](GameObject& o, bool parentActive) {
    o.activeInHierarchy_ = o.activeSelf_ && parentActive;
    for (Transform* c : o.transform_->Children()) flags(c->gameObject(), o.activeInHierarchy_);
  };
  flags(g, !parent || parent->gameObject().activeInHierarchy_);
  if (Building()) pendingAwake_.emplace_back(&g);
  else AwakeTree(g);
  return g;
}

// Builds nest: after two BeginBuild calls, only the second EndBuild wakes the objects.
void Scene::BeginBuild() { ++buildDepth_; }

void Scene::EndBuild() {
  if (buildDepth_ == 0) return;
  if (--buildDepth_ > 0) return;
  // The list is taken out first, so hooks that start a build of their own fill a fresh one. The
  // Refs skip objects that an earlier hook destroyed.
  auto pending = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (auto& r : pending)
    if (r) AwakeTree(*r);
}

// Marks the whole tree awake and records it, parents before children, before the first hook runs,
// so hooks that change the hierarchy cannot disturb the walk.
void Scene::AwakeTree(GameObject& root) {
  std::vector<Ref<GameObject>> order;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    o.awake_ = true;
    order.emplace_back(&o);
    for (Transform* c : o.transform_->Children()) collect(c->gameObject());
  };
  collect(root);
  for (auto& r : order) {
    // Checked again at each object's turn, because an earlier hook may have destroyed or
    // deactivated it.
    if (!r || r->destroying_) continue;
    if (r->activeInHierarchy_) r->ApplyHierarchyActive(true);
  }
}

// A component not yet started waits in firstFrame_, from which RunFirstFrames moves it to the
// per-frame lists. OnActivate comes last, so a component that deactivates itself there is already
// listed and is removed properly.
void Scene::ComponentActivated(Component& c) {
  c.activeHooked_ = true;
  // Per-frame lists hold started components only, so their loops need not test for it.
  if (c.started_) AddToHookSets(c);
  else firstFrame_.Add(&c, c.firstFrameSlot_.index);
  c.OnActivate();
}

// With type information, the registry decides the lists and batches. Without it, a hook counts as
// used until its unusedHooks_ bit is set, and the component joins the batch called one by one.
void Scene::AddToHookSets(Component& c) {
  if (const TypeInfo* t = c.Type()) {
    if (t->usesFrame) frame_.Add(&c, c.frameSlot_, t->frameBatch);
    if (t->usesAfterFrame) afterFrame_.Add(&c, c.afterFrameSlot_, t->afterFrameBatch);
    if (t->usesPhysics) physics_.Add(&c, c.physicsSlot_, t->physicsBatch);
  } else {
    if (!(c.unusedHooks_ & Component::kNoFrame)) frame_.Add(&c, c.frameSlot_, nullptr);
    if (!(c.unusedHooks_ & Component::kNoAfterFrame)) afterFrame_.Add(&c, c.afterFrameSlot_, nullptr);
    if (!(c.unusedHooks_ & Component::kNoPhysics)) physics_.Add(&c, c.physicsSlot_, nullptr);
  }
}

// Leaves the lists before the hook runs, as OnDeactivate may end with the component destroyed.
void Scene::ComponentDeactivated(Component& c) {
  c.activeHooked_ = false;
  frame_.Remove(c.frameSlot_);
  afterFrame_.Remove(c.afterFrameSlot_);
  physics_.Remove(c.physicsSlot_);
  firstFrame_.Remove(c.firstFrameSlot_.index);
  c.OnDeactivate();
}

// ---- destroying ----------------------------------------------------------------------------------

void Scene::Destroy(GameObject* object) {
  // A repeated request is ignored. The object lives on until FlushDestroys, or until something
  // destroys it sooner, which leaves the queued Ref empty.
  if (!IsAlive(object) || object->destroyRequested_ || object->destroying_) return;
  if (object->scene_ != this) return;
  object->destroyRequested_ = true;
  pendingDestroy_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
  if (!IsAlive(component)) return;
  pendingComponentDestroy_.emplace_back(component);
}

void Scene::DestroyImmediate(GameObject* object) {
  if (!IsAlive(object) || object->destroying_ || object->scene_ != this) return;
  DestroyNow(*object);
}

void Scene::DestroyImmediate(Component* component) {
  if (IsAlive(component)) DestroyComponentNow(*component);
}

// Marks the whole subtree as being destroyed, then runs all deactivation hooks, all OnDestroy
// hooks and the systems' notices, and frees the tree last. The early mark makes a nested destroy
// call on one of these objects return at once.
void Scene::DestroyNow(GameObject& g) {
  Ref<GameObject> self(&g);
  std::vector<Ref<GameObject>> tree;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    o.destroying_ = true;
    tree.emplace_back(&o);
    for (Transform* c : o.transform_->Children()) collect(c->gameObject());
  };
  collect(g);
  // Deactivation hooks first (parent before children), then destroy hooks for what was created.
  for (auto& r : tree) {
    if (!r || !r->activeInHierarchy_) continue;
    if (r->awake_) NotifyDeactivate(*r);
    r->ApplyHierarchyActive(false);
  }
  for (auto& r : tree) {
    if (!r) continue;
    // Walks by index because OnDestroy may add or remove components, which would invalidate an
    // iterator.
    for (size_t i = 0; i < r->components_.size(); ++i) {
      Component* c = r->components_[i].get();
      if (c->created_ && !c->destroying_) {
        c->destroying_ = true;
        c->OnDestroy();
        if (!r) break;
      }
    }
  }
  for (auto& r : tree)
    if (r)
      for (auto& [type, sys] : systems_) sys->OnObjectDestroyed(*r);
  // A hook may already have freed the object, so `g` is not touched before this test.
  if (!self) return;
  std::unique_ptr<GameObject> owned;
  if (Transform* p = g.transform_->Parent()) owned = p->gameObject().ReleaseChild(g);
  else owned = DetachRoot(g);
  owned.reset();
}

void Scene::DestroyComponentNow(Component& c) {
  if (dynamic_cast<Transform*>(&c)) {
    Log::Error("A Transform cannot be destroyed on its own; destroy its GameObject", &c);
    return;
  }
  if (c.destroying_) return;
  c.destroying_ = true;
  Ref<Component> ref(&c);
  if (c.activeHooked_) ComponentDeactivated(c);
  // OnDeactivate may have freed the component, so the Ref is tested before `c` is read. A
  // component that was never created gets no OnDestroy.
  if (ref && c.created_) c.OnDestroy();
  if (!ref) return;
  GameObject& g = c.gameObject();
  auto& v = g.components_;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->get() == &c) {
      // Moved out before the erase, so the destructor runs when the list is already whole again.
      std::unique_ptr<Component> dead = std::move(*it);
      v.erase(it);
      break;
    }
}

// Each round takes both queues, components first. An object whose OnDestroy asks for another
// destroy has it done in the next round. After 64 rounds the rest stays queued for the next flush,
// so hooks that keep asking cannot hang the frame.
void Scene::FlushDestroys() {
  // Destroy hooks may ask for more destroys; those happen in this same flush.
  for (int guard = 0; guard < 64 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()); ++guard) {
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& c : comps)
      if (c) DestroyComponentNow(*c);
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& o : objs)
      if (o && !o->destroying_) DestroyNow(*o);
  }
}

// Only roots are tested for persistence; a child goes with its root. Systems stay and are told,
// whereas Clear drops them.
void Scene::ClearForLoad() {
  std::vector<Ref<GameObject>> doomed;
  for (GameObject* r : roots_)
    if (!r->persistent_) doomed.emplace_back(r);
  for (auto& r : doomed)
    if (r && !r->destroying_) DestroyNow(*r);
  pendingDestroy_.clear();
  pendingComponentDestroy_.clear();
  for (auto& [type, sys] : systems_) sys->OnSceneCleared();
}

// Takes persistent roots too and abandons a build in progress. Systems and hook lists are dropped
// only after the objects, because destroying an object still notifies the former and removes its
// components from the latter.
void Scene::Clear() {
  buildDepth_ = 0;
  pendingAwake_.clear();
  std::vector<Ref<GameObject>> doomed(roots_.begin(), roots_.end());
  for (auto& r : doomed)
    if (r && !r->destroying_) DestroyNow(*r);
  pendingDestroy_.clear();
  pendingComponentDestroy_.clear();
  systems_.clear();
  frame_ = {};
  afterFrame_ = {};
  physics_ = {};
  firstFrame_ = {};
}

// ---- dispatch ------------------------------------------------------------------------------------

void Scene::RunFirstFrames() {
  HookList& l = firstFrame_;
  ++l.iterating;
  for (size_t i = 0; i < l.items.size(); ++i) {
    Component* c = l.items[i];
    if (!c) continue;
    // Unlisted and marked started before the hook, so a component that is switched off and on
    // inside OnFirstFrame goes to the per-frame lists and does not get a second first frame.
    l.Remove(c->firstFrameSlot_.index);
    c->started_ = true;
    Ref<Component> alive(c);
    c->OnFirstFrame();
    if (alive && c->activeHooked_) AddToHookSets(*c);
  }
  --l.iterating;
  l.Compact(&Component::firstFrameSlot_);
}

void Scene::RunFrame() {
  RunHookSet(frame_, &Component::frameSlot_, Component::kNoFrame, [](Component& c) { c.OnFrame(); });
}

void Scene::RunAfterFrame() {
  RunHookSet(afterFrame_, &Component::afterFrameSlot_, Component::kNoAfterFrame, [](Component& c) { c.OnAfterFrame(); });
}

void Scene::RunPhysicsStep() {
  RunHookSet(physics_, &Component::physicsSlot_, Component::kNoPhysics, [](Component& c) { c.OnPhysicsStep(); });
}

// ---- listeners and lookups -----------------------------------------------------------------------

int Scene::AddDeactivateListener(ObjectListener fn) {
  // Ids count up and are not reused, so removing an old id cannot hit a newer listener.
  int id = nextListener_++;
  deactivateListeners_.emplace_back(id, std::move(fn));
  return id;
}

void Scene::RemoveDeactivateListener(int id) {
  auto& v = deactivateListeners_;
  v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
}

void Scene::NotifyDeactivate(GameObject& g) {
  if (deactivateListeners_.empty()) return;
  // Runs over a copy so listeners may add or remove listeners: one removed during the call still
  // runs this time, one added waits for the next.
  auto copy = deactivateListeners_;
  for (auto& [id, fn] : copy) fn(g);
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
  // The copy lets `fn` add or detach roots; new ones are not visited. Its pointers are not
  // checked, so `fn` must not free a root still to come; the deferred Destroy is fine.
  std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots) r->ForEachInHierarchy(fn, includeInactive);
}

// Returns the first match depth first. An inactive object ends its branch, since nothing below it
// can be active.
GameObject* Scene::FindByName(std::string_view name) const {
  GameObject* found = nullptr;
  std::function<bool(GameObject&)> walk = [&](GameObject& g) {
    if (!g.activeInHierarchy_) return false;
    if (g.name_ == name) return (found = &g), true;
    for (Transform* c : g.transform_->Children())
      if (walk(c->gameObject())) return true;
    return false;
  };
  for (GameObject* r : roots_)
    if (walk(*r)) break;
  return found;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject(
      [&](GameObject& g) {
        if (g.tag_ == tag) out.push_back(&g);
      },
      false);
  return out;
}

// Depth first, each object once, in hierarchy order; a branch no name below can match is not entered.
static void MatchFrom(GameObject& g, const PathPattern& pattern, const PathPattern::State& parent,
                      std::vector<GameObject*>& out) {
  PathPattern::State here = pattern.Step(parent, g.Name());
  if (PathPattern::Dead(here)) return;
  if (pattern.Accepts(here)) out.push_back(&g);
  for (Transform* c : g.transform().Children()) MatchFrom(c->gameObject(), pattern, here, out);
}

std::vector<GameObject*> Scene::FindPaths(std::string_view pattern) const {
  std::vector<GameObject*> out;
  PathPattern compiled(pattern);
  PathPattern::State start = compiled.Start();
  if (start.empty()) return out;
  for (GameObject* r : roots_) MatchFrom(*r, compiled, start, out);
  return out;
}

// Accepts a full pattern and returns its first match in hierarchy order, after collecting them
// all.
GameObject* Scene::FindPath(std::string_view path) const {
  auto all = FindPaths(path);
  return all.empty() ? nullptr : all.front();
}

}  // namespace engine
