// SlotPool<T>: generational slots with stable addresses, for the scheduler tables of timers, routines
// and tweens. A callback may start new work while it runs, so a table must never move the record whose
// callback is on the stack: cells live in fixed-size chunks that are never reallocated.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class SlotPool {
 public:
  static constexpr uint32_t kChunkBits = 8;
  static constexpr uint32_t kChunkSize = 1u << kChunkBits;

  // Takes a free slot (its value is default-constructed) and returns its index.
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

  // Frees a slot: every handle to it goes stale. The old value is destroyed after the slot is free, so
  // a destructor that reaches back into the table finds it consistent.
  void Release(uint32_t i) {
    Cell& c = Raw(i);
    if (!c.used) return;
    [[maybe_unused]] T dead = std::move(c.value);
    c.value = T{};
    c.used = false;
    ++c.generation;
    --live_;
    free_.push_back(i);
  }

  // The value behind a handle; null when the slot was freed (or reused) since the handle was made.
  T* Get(uint32_t i, uint32_t generation) {
    if (i >= size_) return nullptr;
    Cell& c = Raw(i);
    return (c.used && c.generation == generation) ? &c.value : nullptr;
  }
  T& operator[](uint32_t i) { return Raw(i).value; }
  uint32_t Generation(uint32_t i) const { return i < size_ ? Raw(i).generation : 0; }
  bool Used(uint32_t i) const { return i < size_ && Raw(i).used; }

  uint32_t Capacity() const { return size_; }  // slots ever handed out (used or free)
  uint32_t Live() const { return live_; }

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
