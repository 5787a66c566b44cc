/*
 * Draws numbers, directions and points from one shared generator with a fixed starting seed, so
 * results depend only on the seed and the order of calls.
 */
#include "engine/core/random.h"

#include <cmath>

namespace engine {

std::mt19937_64& Random::Engine() {
  static std::mt19937_64 gen(12345);
  return gen;
}

void Random::Seed(uint64_t seed) { Engine().seed(seed); }

// Our own mapping from raw bits, so that sequences are the same with every standard library.
static double Unit53() { return static_cast<double>(Random::Engine()() >> 11) * (1.0 / 9007199254740992.0); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // 64-bit arithmetic, because the span of two ints can exceed an int: -2000000000 to 2000000000
  // gives 4000000000.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(Engine()() % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
  return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * (Engine()() >> 40) / double((1ull << 24) - 1));
}

float Random::Value() { return Range(0.f, 1.f); }

Vec2 Random::InsideUnitCircle() {
  double a = Unit53() * 2 * M_PI;
  // The square root spreads points evenly by area; without it they would crowd the centre.
  double r = std::sqrt(Unit53());
  return {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
}

Vec3 Random::OnUnitSphere() {
  // Equal slices of z cover equal areas of a sphere, so an even z gives even directions.
  double z = Unit53() * 2 - 1;
  double a = Unit53() * 2 * M_PI;
  double r = std::sqrt(1 - z * z);
  return {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), static_cast<float>(z)};
}

Vec3 Random::InsideUnitSphere() { return OnUnitSphere() * static_cast<float>(std::cbrt(Unit53())); }

}  // namespace engine
