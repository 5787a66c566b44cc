// LevelEndNote: what the level just ended brought, kept across the scene reload that builds the next
// level so that its start screen can celebrate it: the level's number as the player counts it, the
// coins earned while it was played and the ship bought to end it. Process memory only, nothing is
// stored: a game started afresh has nothing to celebrate.
#pragma once

#include <cstdint>
#include <optional>

struct LevelEnd {
  int32_t level = 0;               // the level completed, counting from 1
  int64_t coins = 0;               // coins earned while it was played
  std::optional<int32_t> newShip;  // the ship level bought to end it
};

class LevelEndNote {
 public:
  static LevelEndNote& Get();

  void Earned(int64_t coins);          // coins came in (deliveries)
  void BoughtShip(int32_t shipLevel);  // the next ship was bought; the level ends with it
  // The level `playedLevel` (0-based, as stored) ends: what it brought is kept for the next start
  // screen, and the count starts again for the next level.
  void Finish(int32_t playedLevel);
  // The last level end, once: a second call (or a reload without a level end) gives nothing.
  std::optional<LevelEnd> Take();
  void Clear();  // a run starts from nothing

 private:
  int64_t coins_ = 0;
  std::optional<int32_t> ship_;
  std::optional<LevelEnd> ended_;
};
