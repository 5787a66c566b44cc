// The generational slot table behind Ref<T>, physics records, navigation agents and the scheduler.
#include "engine/core/slot_pool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using engine::SlotPool;

TEST(SlotPool, HandlesToAFreedSlotStayStaleAfterTheSlotIsReused) {
  SlotPool<std::string> pool;
  const uint32_t a = pool.Acquire();
  pool[a] = "boat";
  const uint32_t gen = pool.Generation(a);
  ASSERT_NE(pool.Get(a, gen), nullptr);
  pool.Release(a);
  EXPECT_EQ(pool.Get(a, gen), nullptr);
  const uint32_t b = pool.Acquire();
  EXPECT_EQ(b, a) << "the last freed slot is reused first";
  EXPECT_EQ(pool[b], "") << "a reused slot starts from a fresh value";
  EXPECT_EQ(pool.Get(a, gen), nullptr) << "the old handle must not see the new occupant";
  EXPECT_NE(pool.Get(b, pool.Generation(b)), nullptr);
  pool.Release(b);
  pool.Release(b);  // twice: nothing happens
  EXPECT_EQ(pool.Live(), 0u);
  EXPECT_EQ(pool.Get(999, 1), nullptr);
}

TEST(SlotPool, AddressesHoldWhileThePoolGrowsPastManyChunks) {
  SlotPool<int> pool;
  const uint32_t first = pool.Acquire();
  int* address = &pool[first];
  *address = 7;
  for (uint32_t i = 0; i < SlotPool<int>::kChunkSize * 4; ++i) pool.Acquire();
  EXPECT_EQ(&pool[first], address);
  EXPECT_EQ(*pool.Get(first, pool.Generation(first)), 7);
}

// A value that owns a buffer and cannot be moved, like a navigation corridor; its destructor may
// reach back into the pool that holds it.
struct Pinned {
  static inline SlotPool<Pinned>* pool = nullptr;
  static inline std::vector<std::string> journal;
  std::function<void()> onDestroy;
  Pinned() = default;
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
  ~Pinned() {
    if (onDestroy) onDestroy();
  }
};

TEST(SlotPool, ReleaseDestroysTheValueInPlaceWithTheTableConsistent) {
  SlotPool<Pinned> pool;
  Pinned::pool = &pool;
  const uint32_t a = pool.Acquire();
  const uint32_t gen = pool.Generation(a);
  uint32_t takenDuringDestroy = 0;
  bool sawItselfFreed = false;
  pool[a].onDestroy = [&] {
    sawItselfFreed = pool.Get(a, gen) == nullptr && !pool.Used(a);
    takenDuringDestroy = pool.Acquire();  // work started from a destructor
  };
  pool.Release(a);
  EXPECT_TRUE(sawItselfFreed) << "the dying value's handle must already read as none";
  EXPECT_NE(takenDuringDestroy, a) << "the cell being destroyed must not be handed out";
  EXPECT_TRUE(pool.Used(takenDuringDestroy));
  EXPECT_FALSE(static_cast<bool>(pool[a].onDestroy)) << "the freed cell holds a fresh value";
  EXPECT_EQ(pool.Acquire(), a) << "once destroyed, the cell is free again";
}

TEST(SlotPool, ForEachVisitsUsedSlotsInIndexOrderIncludingOnesTakenAhead) {
  SlotPool<int> pool;
  for (int i = 0; i < 4; ++i) pool[pool.Acquire()] = i;
  std::vector<int> seen;
  pool.ForEach([&](uint32_t index, int& v) {
    seen.push_back(v);
    if (index == 0) pool.Release(2);                // behind the walk's position: skipped
    if (index == 3) pool[pool.Acquire()] = 10 + v;  // reuses 2, behind: not visited; then 4
    if (index == 3) pool[pool.Acquire()] = 20 + v;  // a new slot ahead: visited
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 3, 23}));
}

}  // namespace
