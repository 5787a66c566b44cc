// The 32 layers' names (content sets them; "Default" is layer 0). Physics keeps the collision matrix;
// files may name layers in layer masks.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  static const std::string& Name(int layer);  // "" when unnamed
  static void SetName(int layer, std::string name);
  static int IndexOf(std::string_view name);  // -1 when no layer has that name
  static void ResetNames();                   // back to only "Default" (0) and "UI" (5)
};

}  // namespace engine
