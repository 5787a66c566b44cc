#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

// Slot 0 is never handed out, so a zero handle is always null. Freed slots are reused LIFO; the
// generation bump makes every Ref to the previous occupant stale.
struct ObjectTable {
  std::vector<Slot> slots{1};
  std::vector<uint32_t> free;

  uint32_t Acquire(Object* o) {
    uint32_t index;
    if (!free.empty()) {
      index = free.back();
      free.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.push_back({});
    }
    slots[index].object = o;
    return index;
  }
  void Release(uint32_t index) {
    slots[index].object = nullptr;
    ++slots[index].generation;
    free.push_back(index);
  }
};

ObjectTable& Table() {
  static ObjectTable* table = new ObjectTable();  // never destroyed: objects may die during static exit
  return *table;
}

}  // namespace

Object::Object() {
  slot_ = Table().Acquire(this);
  generation_ = Table().slots[slot_].generation;
}

Object::Object(const Object&) : Object() {}

Object& Object::operator=(const Object&) { return *this; }

Object::~Object() { Table().Release(slot_); }

Object* Object::Resolve(uint32_t slot, uint32_t generation) {
  auto& t = Table();
  if (slot == 0 || slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.generation == generation ? s.object : nullptr;
}

bool IsAlive(const Object* object) {
  return object && Object::Resolve(object->Id(), object->Generation()) == object;
}

}  // namespace engine
