// Easing curves for tweens: each maps progress t in [0, 1] to a blend factor with f(0) = 0 and
// f(1) = 1 (OutBack overshoots past 1 on the way).
#pragma once

#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
  Linear,
  InQuad,
  OutQuad,  // the default: quick start, soft landing
  InOutQuad,
  OutCubic,
  InOutSine,
  OutBack,  // passes the end by about 10% and settles back
};

float EaseValue(Ease ease, float t);  // t is clamped to [0, 1]

}  // namespace engine
