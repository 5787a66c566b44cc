// The stored progress numbers as every part of the game reads them. A hand-edited or damaged store
// can hold any int there; each value has one helper here, and every reader goes through it, so the
// hold, the tank, the ports and the shop never disagree about a level, and none of them builds a
// hold of two billion boxes from a number the shop prices as level 10.
//
//   "LEVEL_CARGO", "LEVEL_FUEL"  boosts bought: 0..kMaxBoostLevel (the shop's last level)
//   "CurrentLevel"               levels ended, from 0: 0..kMaxCurrentLevel (the player sees it plus one)
//   "ShipLevel"                  the ship model: 0..the last model
#pragma once

#include <cstdint>
#include <limits>

inline constexpr int32_t kMaxBoostLevel = 10;
// The level shown is the stored one plus one, which must still be an int.
inline constexpr int32_t kMaxCurrentLevel = std::numeric_limits<int32_t>::max() - 1;

int32_t SoundBoostLevel(int32_t stored);
int32_t SoundCurrentLevel(int32_t stored);
int32_t SoundShipLevel(int32_t stored, int32_t shipCount);  // 0 when there are no models
// The level after a level end: one more, and the largest stays the largest.
int32_t NextCurrentLevel(int32_t stored);
