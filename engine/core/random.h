// The engine's shared random generator: seedable, so a seeded headless run repeats frame for frame.
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  static void Seed(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);  // min when max <= min
  static float Range(float minInclusive, float maxInclusive);
  static float Value();  // [0, 1]
  static Vec2 InsideUnitCircle();
  static Vec3 OnUnitSphere();
  static Vec3 InsideUnitSphere();
  static std::mt19937_64& Engine();
};

}  // namespace engine
