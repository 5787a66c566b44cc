// CMath: ready-made number texts and unit direction vectors (x right, y up, z forward).
#pragma once

#include "engine/core/math.h"

#include <array>
#include <string>

// The decimal texts "0" to "100", kept so that small numbers (level numbers, countdown seconds) show
// without formatting. An index outside 0-100 is formatted on the spot rather than read outside the
// table.
class DigitTexts {
 public:
  static constexpr int kCount = 101;
  DigitTexts();
  std::string operator[](int index) const;
  int Size() const { return kCount; }

 private:
  std::array<std::string, kCount> texts_;
};

class CMath {
 public:
  static inline const DigitTexts Digits{};

  static inline const engine::Vec2 Up2{0, 1};
  static inline const engine::Vec2 Down2{0, -1};
  static inline const engine::Vec2 Left2{-1, 0};
  static inline const engine::Vec2 Right2{1, 0};
  static inline const engine::Vec2 Zero2{0, 0};
  static inline const engine::Vec2 One2{1, 1};

  static inline const engine::Vec3 Up{0, 1, 0};
  static inline const engine::Vec3 Down{0, -1, 0};
  static inline const engine::Vec3 Left{-1, 0, 0};
  static inline const engine::Vec3 Right{1, 0, 0};
  static inline const engine::Vec3 Forward{0, 0, 1};
  static inline const engine::Vec3 Back{0, 0, -1};
  static inline const engine::Vec3 Zero{0, 0, 0};
  static inline const engine::Vec3 One{1, 1, 1};
};
