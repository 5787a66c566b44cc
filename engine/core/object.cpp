#include "engine/core/object.h"

#include "engine/core/slot_pool.h"

namespace engine {
namespace {

// Slot 0 is taken at start and never freed, so a zero handle is always null. The generation bump on
// release makes every Ref to the previous occupant stale.
struct ObjectTable {
  SlotPool<Object*> slots;
  ObjectTable() { slots.Acquire(); }
};

ObjectTable& Table() {
  static ObjectTable* table = new ObjectTable();  // never destroyed: objects may die during static exit
  return *table;
}

}  // namespace

Object::Object() {
  SlotPool<Object*>& slots = Table().slots;
  slot_ = slots.Acquire();
  slots[slot_] = this;
  generation_ = slots.Generation(slot_);
}

Object::Object(const Object&) : Object() {}

Object& Object::operator=(const Object&) { return *this; }

Object::~Object() { Table().slots.Release(slot_); }

Object* Object::Resolve(uint32_t slot, uint32_t generation) {
  if (slot == 0) return nullptr;
  Object* const* o = Table().slots.Get(slot, generation);
  return o ? *o : nullptr;
}

bool IsAlive(const Object* object) { return object && Object::Resolve(object->Id(), object->Generation()) == object; }

}  // namespace engine
