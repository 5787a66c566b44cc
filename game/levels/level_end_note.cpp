#include "game/levels/level_end_note.h"

#include <limits>

LevelEndNote& LevelEndNote::Get() {
  static LevelEndNote note;
  return note;
}

void LevelEndNote::Earned(int64_t coins) {
  if (coins > 0) coins_ += coins;
}

void LevelEndNote::BoughtShip(int32_t shipLevel) { ship_ = shipLevel; }

void LevelEndNote::Finish(int32_t playedLevel) {
  // Counted from 1; the largest stored level (which a level end keeps) is shown as itself rather
  // than wrapping past the largest number.
  const int32_t counted = playedLevel < std::numeric_limits<int32_t>::max() ? playedLevel + 1 : playedLevel;
  ended_ = LevelEnd{counted, coins_, ship_};
  coins_ = 0;
  ship_.reset();
}

std::optional<LevelEnd> LevelEndNote::Take() {
  std::optional<LevelEnd> out = ended_;
  ended_.reset();
  return out;
}

void LevelEndNote::Clear() {
  coins_ = 0;
  ship_.reset();
  ended_.reset();
}
