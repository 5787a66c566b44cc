// SlotPool<T>: the engine's one generational slot table. Objects (Ref<T>), physics colliders and
// bodies, navigation agents, and the scheduler tables of timers, routines and tweens keep their
// records here and hand out (index, generation) handles: a handle to a freed slot reads as none
// instead of dangling, even after the slot is reused.
//
// Addresses are stable: cells live in fixed-size chunks that are never reallocated, because a
// callback may start new work while its own record is on the stack, and Bullet keeps raw pointers
// to physics records. Values need not be movable (a navigation corridor owns its buffer).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class SlotPool {
 public:
  static constexpr uint32_t kChunkBits = 8;
  static constexpr uint32_t kChunkSize = 1u << kChunkBits;

  SlotPool() = default;
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  // Takes a free slot (its value is default-constructed) and returns its index. Freed slots are
  // reused last-freed first.
  uint32_t Acquire() {
    uint32_t i;
    if (!free_.empty()) {
      i = free_.back();
      free_.pop_back();
    } else {
      i = size_++;
      if ((i >> kChunkBits) >= chunks_.size()) chunks_.push_back(std::make_unique<Cell[]>(kChunkSize));
    }
    Cell& c = Raw(i);
    c.used = true;
    ++live_;
    return i;
  }

  // Frees a slot: every handle to it goes stale at once. The old value is destroyed (and the cell
  // made fresh) after the slot reads as free and before it can be handed out again, so a destructor
  // that reaches back into the table finds it consistent and never its own cell reused.
  void Release(uint32_t i) {
    if (i >= size_) return;
    Cell& c = Raw(i);
    if (!c.used) return;
    c.used = false;
    ++c.generation;
    --live_;
    c.value.~T();
    new (&c.value) T();
    free_.push_back(i);
  }

  // The value behind a handle; null when the slot was freed (or reused) since the handle was made.
  T* Get(uint32_t i, uint32_t generation) {
    if (i >= size_) return nullptr;
    Cell& c = Raw(i);
    return (c.used && c.generation == generation) ? &c.value : nullptr;
  }
  const T* Get(uint32_t i, uint32_t generation) const { return const_cast<SlotPool*>(this)->Get(i, generation); }
  T& operator[](uint32_t i) { return Raw(i).value; }
  const T& operator[](uint32_t i) const { return Raw(i).value; }
  uint32_t Generation(uint32_t i) const { return i < size_ ? Raw(i).generation : 0; }
  bool Used(uint32_t i) const { return i < size_ && Raw(i).used; }

  uint32_t Capacity() const { return size_; }  // slots ever handed out (used or free)
  uint32_t Live() const { return live_; }

  // Calls fn(index, value) for every used slot in index order. Slots taken during the walk are
  // visited when their index is still ahead; freed ones are skipped from then on.
  template <class F>
  void ForEach(F&& fn) {
    for (uint32_t i = 0; i < size_; ++i)
      if (Raw(i).used) fn(i, Raw(i).value);
  }

  // Frees every slot (values destroyed; every handle goes stale).
  void Clear() {
    for (uint32_t i = 0; i < size_; ++i) Release(i);
  }

 private:
  struct Cell {
    T value{};
    uint32_t generation = 1;
    bool used = false;
  };
  Cell& Raw(uint32_t i) { return chunks_[i >> kChunkBits][i & (kChunkSize - 1)]; }
  const Cell& Raw(uint32_t i) const { return chunks_[i >> kChunkBits][i & (kChunkSize - 1)]; }

  std::vector<std::unique_ptr<Cell[]>> chunks_;
  std::vector<uint32_t> free_;
  uint32_t size_ = 0;
  uint32_t live_ = 0;
};

}  // namespace engine
