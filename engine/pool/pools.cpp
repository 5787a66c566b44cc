/*
 * Keeps instances of templates for reuse, in pools found by name through one process-wide
 * registry. In a pool, each prototype has a group with two lists, and an instance moves from
 * available to spawned and back as it is handed out and returned. Activation and deactivation run
 * hooks that may call back into the pool, so the lists are updated before an existing instance is
 * switched on or off. References to destroyed objects may linger in the lists; they are skipped,
 * left out of the counts or pruned later.
 */
#include "engine/pool/pools.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/serialize/scene_file.h"

#include <algorithm>

namespace engine {

// ---- Pool -----------------------------------------------------------------------------------------

Pool::Pool(std::string name, Transform* container, const Object* owner)
    : name_(std::move(name)), container_(container), owner_(const_cast<Object*>(owner)) {}

void Pool::Prune(std::vector<Ref<GameObject>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<GameObject>& r) { return !r; }), list.end());
}

Pool::Group* Pool::FindGroup(const GameObject& prototype) {
  for (auto& g : groups_)
    if (g->prototype.Get() == &prototype) return g.get();
  return nullptr;
}

// Finds the group by the prototype's address and creates it on first use, so a prototype that was
// never added as a template can be spawned too. The returned reference outlives later additions,
// because groups_ holds pointers and only those move when it grows.
Pool::Group& Pool::GroupFor(const GameObject& prototype) {
  if (Group* g = FindGroup(prototype)) return *g;
  auto g = std::make_unique<Group>();
  g->prototype = const_cast<GameObject*>(&prototype);
  groups_.push_back(std::move(g));
  return *groups_.back();
}

void Pool::AddTemplate(const std::shared_ptr<Template>& t, int preload) {
  if (!t || !t->Root()) {
    Log::Error("Pool \"" + name_ + "\": a template is missing or empty", owner_.Get());
    return;
  }
  Group& g = GroupFor(*t->Root());
  // The group may already exist without an asset, made by a Spawn of the bare prototype; from here
  // on it keeps the template alive.
  if (!g.asset) g.asset = t;
  // Runs on each call, so adding the same template twice with preload 5 makes 10 spares. Zero or a
  // negative count makes none.
  for (int i = 0; i < preload; ++i) g.available.emplace_back(&MakeSpare(g));
}

// Groups stand in order of creation, and spawning creates them as well, so a prototype spawned
// before the first AddTemplate becomes the default. Groups whose prototype is gone are passed
// over.
const GameObject* Pool::DefaultPrototype() const {
  for (auto& g : groups_)
    if (g->prototype) return g->prototype.Get();
  return nullptr;
}

GameObject& Pool::MakeSpare(Group& g) {
  // A spare is adopted inactive, so none of its hooks run until its first Spawn.
  std::unique_ptr<GameObject> copy = CloneTree(*g.prototype);
  copy->SetActive(false);
  Transform* container = container_.Get();
  Scene* scene = container ? container->gameObject().GetScene() : nullptr;
  // Without a container, or with one that is in no scene, the spare goes to the active scene.
  if (!scene) scene = &Scene::Active();
  return scene->Adopt(std::move(copy), container, false);
}

GameObject* Pool::Spawn(const GameObject& prototype, const Vec3& position, const Quat& rotation, Transform* parent) {
  // Groups are held by pointer: a hook of the spawned object may spawn another template meanwhile.
  Group& g = GroupFor(prototype);
  Transform* place = parent ? parent : container_.Get();
  // Takes the spare returned last: after A and then B come back, B goes out first. Entries that
  // died or left their scene are dropped on the way, and the loop goes on to the next.
  while (!g.available.empty()) {
    Ref<GameObject> r = g.available.back();
    g.available.pop_back();
    if (!r || !r->GetScene()) continue;
    Transform& t = r->transform();
    if (t.Parent() != place) t.SetParent(place, false);
    t.SetPositionAndRotation(position, rotation);
    // Listed as spawned before activation, so that a hook which despawns the object at once finds
    // it here.
    g.spawned.push_back(r);
    r->SetActive(true);
    return r.Get();  // null when an activation hook destroyed it at once
  }
  // Clears dead entries only when the list is full and the next push would reallocate it. This
  // keeps the list from growing with instances destroyed elsewhere, without a scan on each spawn.
  if (g.spawned.size() >= 32 && g.spawned.size() == g.spawned.capacity()) Prune(g.spawned);
  Ref<GameObject> r(&Instantiate(prototype, position, rotation, place));
  g.spawned.push_back(r);
  if (r) r->SetActive(true);  // a prototype saved inactive still comes out active
  return r.Get();
}

GameObject* Pool::Spawn(const Vec3& position, const Quat& rotation, Transform* parent) {
  const GameObject* prototype = DefaultPrototype();
  if (!prototype) {
    Log::Error("Pool \"" + name_ + "\" has no template to spawn", owner_.Get());
    return nullptr;
  }
  return Spawn(*prototype, position, rotation, parent);
}

bool Pool::Despawn(GameObject& object) {
  // Tells after the hooks have run whether the object still exists; `object` itself must not be
  // touched once this is null.
  Ref<GameObject> self(&object);
  for (auto& g : groups_) {
    auto it = std::find(g->spawned.begin(), g->spawned.end(), self);
    if (it == g->spawned.end()) continue;
    g->spawned.erase(it);
    // Moved before the hooks run, so a second Despawn from inside one finds the object already
    // available instead of treating it as belonging to no pool.
    g->available.push_back(self);
    // A hook may add a group and make groups_ reallocate, which would leave `g` dangling; the
    // group itself stays where it is.
    Group* group = g.get();
    // Deactivate first, so that the hooks see the object where it was used.
    object.SetActive(false);
    if (!self) {
      Prune(group->available);
      return true;
    }
    // With no container left, the object stays under its present parent.
    if (Transform* c = container_.Get(); c && object.transform().Parent() != c) object.transform().SetParent(c, true);
    return true;
  }
  return false;
}

bool Pool::IsSpawned(const GameObject& object) const {
  Ref<GameObject> r(const_cast<GameObject*>(&object));
  for (auto& g : groups_)
    if (std::find(g->spawned.begin(), g->spawned.end(), r) != g->spawned.end()) return true;
  return false;
}

bool Pool::IsAvailable(const GameObject& object) const {
  Ref<GameObject> r(const_cast<GameObject*>(&object));
  for (auto& g : groups_)
    if (std::find(g->available.begin(), g->available.end(), r) != g->available.end()) return true;
  return false;
}

int Pool::SpawnedCount() const {
  int n = 0;
  for (auto& g : groups_)
    n += static_cast<int>(std::count_if(g->spawned.begin(), g->spawned.end(), [](auto& r) { return r.IsAlive(); }));
  return n;
}

int Pool::AvailableCount() const {
  int n = 0;
  for (auto& g : groups_)
    n += static_cast<int>(std::count_if(g->available.begin(), g->available.end(), [](auto& r) { return r.IsAlive(); }));
  return n;
}

// ---- registry -------------------------------------------------------------------------------------

namespace {

std::vector<std::unique_ptr<Pool>>& Registry() {
  // Allocated once and never deleted, so no pool is torn down during static destruction at exit.
  // Pools are held by pointer, so a Pool* stays valid while others are added.
  static auto* pools = new std::vector<std::unique_ptr<Pool>>();
  return *pools;
}

// A pool whose owner went without saying goodbye (deleted by a tool, say) goes with it.
void DropOrphans() {
  auto& v = Registry();
  // A null owner alone is not enough: pools made by code without an owner have one too, and must
  // stay.
  v.erase(std::remove_if(v.begin(), v.end(),
                         [](const std::unique_ptr<Pool>& p) { return p->Owner() == nullptr && p->OwnerWasSet(); }),
          v.end());
}

}  // namespace

Pool* Pools::Get(std::string_view name) {
  DropOrphans();
  for (auto& p : Registry())
    if (p->Name() == name) return p.get();
  return nullptr;
}

GameObject* Pools::Spawn(std::string_view pool, const Vec3& position, const Quat& rotation, Transform* parent) {
  Pool* p = Get(pool);
  if (!p) {
    Log::Error("There is no pool named \"" + std::string(pool) + "\" to spawn from");
    return nullptr;
  }
  return p->Spawn(position, rotation, parent);
}

GameObject* Pools::Spawn(std::string_view pool, const GameObject& prototype, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
  if (Pool* p = Get(pool)) return p->Spawn(prototype, position, rotation, parent);
  Log::Error("There is no pool named \"" + std::string(pool) + "\"; \"" + prototype.Name() +
             "\" is instantiated outside any pool");
  // This instance is in no pool's lists, so a later Pools::Despawn destroys it with a warning.
  return &Instantiate(prototype, position, rotation, parent);
}

GameObject* Pools::Spawn(std::string_view pool, const Template& t, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
  if (!t.Root()) {
    Log::Error("Pool \"" + std::string(pool) + "\": the template " + t.AssetPath() + " is empty");
    return nullptr;
  }
  return Spawn(pool, *t.Root(), position, rotation, parent);
}

bool Pools::Despawn(GameObject& object) {
  DropOrphans();
  for (auto& p : Registry())
    if (p->Despawn(object)) return true;
  // Asked only after no pool had the object out. It tells a repeated despawn, which is harmless
  // and returns false, from an object that no pool knows.
  for (auto& p : Registry())
    if (p->IsAvailable(object)) return false;  // already back in its pool
  Log::Warning("Despawn: \"" + object.Path() + "\" belongs to no pool and is destroyed", &object);
  if (Scene* s = object.GetScene()) s->Destroy(&object);
  return false;
}

bool Pools::Despawn(std::string_view pool, GameObject& object) { return Despawn(object); }

Pool* Pools::Create(const std::string& name, Transform* container, const Object* owner) {
  if (Pool* existing = Get(name)) {
    // Get has just dropped the orphans, so a null owner here means the pool never had one, and two
    // ownerless calls share it. The existing pool keeps its own container; the one passed in is
    // not used.
    if (existing->Owner() == owner) return existing;
    Log::Error("Pool \"" + name + "\" already exists (held by " +
                   (existing->Owner() ? existing->Owner()->DisplayName() : std::string("code")) + "); this one is ignored",
               owner);
    return nullptr;
  }
  Registry().push_back(std::make_unique<Pool>(name, container, owner));
  return Registry().back().get();
}

// Null removes the pools made without an owner. Pool pointers obtained earlier for the removed
// pools become invalid.
void Pools::RemoveOwnedBy(const Object* owner) {
  auto& v = Registry();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const std::unique_ptr<Pool>& p) { return p->OwnerIs(owner); }), v.end());
}

std::vector<Pool*> Pools::All() {
  DropOrphans();
  // The result is a copy of the pointers, so creating pools while walking it does not disturb the
  // walk.
  std::vector<Pool*> out;
  for (auto& p : Registry()) out.push_back(p.get());
  return out;
}

}  // namespace engine
