// The trigger pass: which trigger overlaps exist after a step, and the hooks for what changed.
#include "engine/core/game_object.h"
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <array>

namespace engine {

using namespace physics_detail;

namespace {

enum Phase { kEnter, kStay, kLeave };

// Gives the same key whichever collider comes first, by putting the smaller id in the upper half:
// ids 7 and 3 give (3 << 32) | 7 in both orders. Ids must fit in 32 bits, or the halves would
// overlap.
uint64_t PairKey(const Collider& a, const Collider& b) {
  uint64_t x = a.Id(), y = b.Id();
  return x < y ? (x << 32) | y : (y << 32) | x;
}

// Child colliders of a many-collider body that touch `trigger` (a manifold does not say which child).
struct ChildProbe : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* body = nullptr;
  std::vector<int>* children = nullptr;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0) return 0;
    // Bullet may pass the two objects in either order, so the child index is taken from the side
    // that is the body.
    int child = w0->getCollisionObject() == body ? i0 : i1;
    if (std::find(children->begin(), children->end(), child) == children->end()) children->push_back(child);
    return 0;
  }
};

}  // namespace

// Calls the phase's hook on each component of self's object, passing `other`. It covers one
// direction only, so callers run it twice with the colliders swapped.
void PhysicsWorld::Impl::Deliver(int phase, Collider& self, Collider& other) {
  if (!self.HasGameObject()) return;
  const auto& comps = self.gameObject().Components();
  // Hooks may add or destroy components: walk a snapshot of handles.
  std::array<Ref<Component>, 16> small;
  std::vector<Ref<Component>> big;
  size_t n = comps.size();
  Ref<Component>* list = small.data();
  // Up to 16 components stay on the stack; a 17th moves the whole list to the heap.
  if (n > small.size()) {
    big.resize(n);
    list = big.data();
  }
  for (size_t i = 0; i < n; ++i) list[i] = comps[i].get();
  Ref<Collider> otherRef(&other);
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i].Get();
    // Checked again on every turn, since the previous hook may have destroyed this component or
    // `other` itself.
    if (!c || !c->Created() || !otherRef) continue;
    if (phase == kEnter) c->OnTriggerEnter(other);
    else if (phase == kStay) c->OnTriggerStay(other);
    else c->OnTriggerLeave(other);
  }
}

void PhysicsWorld::Impl::UpdateTriggers() {
  found.clear();
  btDispatcher& d = dispatcher;
  std::vector<int> touched;
  const int manifolds = d.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    if (!IsTriggerObject(a) && !IsTriggerObject(b)) continue;
    bool touching = false;
    // A manifold can exist while its shapes are still apart, so at least one point at zero
    // distance or deeper is required.
    for (int p = 0; p < m->getNumContacts() && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= 0;
    if (!touching) continue;
    // The trigger side first (either one when both are triggers).
    if (!IsTriggerObject(a)) std::swap(a, b);
    Collider* ca = ColliderOf(a, -1);
    auto* ob = static_cast<const Owner*>(b->getUserPointer());
    if (!ca || !ob) continue;
    auto add = [&](Collider* cb) {
      if (!cb || cb == ca) return;
      TriggerPair pair;
      pair.key = PairKey(*ca, *cb);
      pair.first = ca;
      pair.second = cb;
      found.push_back(pair);
    };
    auto* body = ob->isBody ? static_cast<const BodyEntry*>(ob) : nullptr;
    // With a single child there is nothing to tell apart, so the extra contact test is skipped and
    // child 0 is used.
    if (body && body->children.size() > 1) {
      touched.clear();
      ChildProbe probe;
      probe.body = b;
      probe.children = &touched;
      world.contactPairTest(const_cast<btCollisionObject*>(a), const_cast<btCollisionObject*>(b), probe);
      for (int child : touched) add(ColliderOf(b, child));
    } else {
      add(ColliderOf(b, 0));
    }
  }
  // Key order serves three later steps: dropping duplicates, the merge against `pairs`, and the
  // binary search during dispatch.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end(), [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
              found.end());

  // What changed, in key order: ended pairs leave, new ones enter, the others stay.
  struct Event {
    int phase;
    TriggerPair pair;
  };
  std::vector<Event> events;
  events.reserve(found.size() + pairs.size());
  size_t i = 0, j = 0;
  // Merges two sorted lists. With old keys 1, 2, 4 and new keys 2, 3, 4 the events are leave 1,
  // stay 2, enter 3, stay 4.
  while (i < pairs.size() || j < found.size()) {
    if (j == found.size() || (i < pairs.size() && pairs[i].key < found[j].key)) {
      events.push_back({kLeave, pairs[i++]});
    } else if (i == pairs.size() || found[j].key < pairs[i].key) {
      events.push_back({kEnter, found[j++]});
    } else {
      events.push_back({kStay, found[j++]});
      ++i;
    }
  }
  // Swapped before any hook runs, so an EndPairsOf call made from a hook edits the new set, which
  // the lookup below consults.
  pairs.swap(found);

  ++dispatchDepth;
  for (Event& ev : events) {
    Collider* a = ev.pair.first.Get();
    Collider* b = ev.pair.second.Get();
    if (!a || !b) continue;
    // Leave events skip this lookup: their pairs are already absent from the new set and would
    // never be found.
    if (ev.phase != kLeave) {
      // A hook earlier in this pass may have ended the pair (a collider disabled or destroyed).
      auto it = std::lower_bound(pairs.begin(), pairs.end(), ev.pair);
      if (it == pairs.end() || it->key != ev.pair.key) continue;
    }
    Deliver(ev.phase, *a, *b);
    if (ev.pair.first && ev.pair.second) Deliver(ev.phase, *b, *a);
  }
  --dispatchDepth;
}

// Erases the collider's pairs first and delivers afterwards, because a hook may change `pairs` and
// invalidate the iterator. Erasing in place keeps the key order that UpdateTriggers searches by.
// The collider must still resolve through its handles here, or no pair would match.
void PhysicsWorld::Impl::EndPairsOf(Collider& c) {
  std::vector<TriggerPair> ended;
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first.Get() == &c || it->second.Get() == &c) {
      ended.push_back(*it);
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  for (TriggerPair& p : ended) {
    Collider* a = p.first.Get();
    Collider* b = p.second.Get();
    if (!a || !b) continue;
    Deliver(kLeave, *a, *b);
    // The first delivery may have destroyed either collider, so both handles are tested before the
    // reverse call.
    if (p.first && p.second) Deliver(kLeave, *b, *a);
  }
}

}  // namespace engine
