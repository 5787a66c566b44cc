/*
 * Clamps stored progress numbers into the ranges the game can use, without writing anything back.
 */
#include "game/core/stored_levels.h"

#include <algorithm>

int32_t SoundBoostLevel(int32_t stored) { return std::clamp(stored, 0, kMaxBoostLevel); }

int32_t SoundCurrentLevel(int32_t stored) { return std::clamp(stored, 0, kMaxCurrentLevel); }

// With no models the upper bound becomes max(0, -1) = 0, so clamp's bounds stay ordered.
int32_t SoundShipLevel(int32_t stored, int32_t shipCount) { return std::clamp(stored, 0, std::max(0, shipCount - 1)); }

int32_t NextCurrentLevel(int32_t stored) {
  const int32_t level = SoundCurrentLevel(stored);
  return level < kMaxCurrentLevel ? level + 1 : level;
}
