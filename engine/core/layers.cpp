#include "engine/core/layers.h"

#include <array>

namespace engine {
namespace {
// Only the layers the engine itself relies on are named; the game names the rest in its settings.
std::array<std::string, Layers::kCount> DefaultNames() {
  std::array<std::string, Layers::kCount> n;
  n[0] = "Default";
  n[5] = "UI";  // canvases and their elements
  return n;
}

std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = DefaultNames();
  return names;
}
}  // namespace

const std::string& Layers::Name(int layer) {
  static const std::string empty;
  return layer >= 0 && layer < kCount ? Names()[static_cast<size_t>(layer)] : empty;
}

void Layers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) Names()[static_cast<size_t>(layer)] = std::move(name);
}

int Layers::IndexOf(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (Names()[static_cast<size_t>(i)] == name) return i;
  return -1;
}

void Layers::ResetNames() { Names() = DefaultNames(); }

}  // namespace engine
