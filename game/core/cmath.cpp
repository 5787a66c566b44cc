/*
 * Builds the table of number texts once, then answers lookups from it or by formatting.
 */
#include "game/core/cmath.h"

DigitTexts::DigitTexts() {
  for (int i = 0; i < kCount; ++i) texts_[static_cast<size_t>(i)] = std::to_string(i);
}

std::string DigitTexts::operator[](int index) const {
  if (index >= 0 && index < kCount) return texts_[static_cast<size_t>(index)];
  return std::to_string(index);
}
