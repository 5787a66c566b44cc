// Object identity and Ref<T>: every engine object owns a slot in one table; a Ref is the slot index and
// its generation, so a Ref to a destroyed object reads as empty instead of dangling.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class Object {
 public:
  Object();
  Object(const Object&);             // a copy is a new object with its own identity
  Object& operator=(const Object&);  // assignment keeps this object's identity
  virtual ~Object();

  uint32_t Id() const { return slot_; }
  uint32_t Generation() const { return generation_; }

  // The name shown in logs and dumps (a GameObject's name; a component's object name; an asset's path).
  virtual std::string DisplayName() const { return {}; }

  // Looks up a live object by its slot and generation; nullptr when it has been destroyed.
  static Object* Resolve(uint32_t slot, uint32_t generation);

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// Non-owning handle that reads as empty once its object is destroyed. 0/0 is the null handle.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { Set(object); }
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) { Set(other.Get()); }

  T* Get() const {
    Object* o = Object::Resolve(slot_, generation_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const {
    T* t = Get();
    assert(t && "Ref dereferenced after its object was destroyed (test IsAlive or bool first)");
    return t;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  bool IsSet() const { return slot_ != 0; }  // set at some point, alive or not
  void Reset() { slot_ = generation_ = 0; }

  bool operator==(const Ref& other) const { return slot_ == other.slot_ && generation_ == other.generation_; }
  bool operator==(const T* other) const { return Get() == other; }

  uint32_t Slot() const { return slot_; }

 private:
  void Set(T* object) {
    if (object) {
      slot_ = static_cast<const Object*>(object)->Id();
      generation_ = static_cast<const Object*>(object)->Generation();
    } else {
      slot_ = generation_ = 0;
    }
  }
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// True when `object` is non-null and still registered (a raw pointer kept from a Ref is not proof).
bool IsAlive(const Object* object);

}  // namespace engine
