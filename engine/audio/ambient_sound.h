// AmbientSound: plays a looping sound (the sea) while its object is active.
// Content: {"type": "AmbientSound", "sound": "Sea", "volume": 0.5}
#pragma once

#include "engine/core/component.h"

#include <string>

namespace engine {

class AmbientSound : public Component {
 public:
  void Visit(FieldVisitor& v) override;  // "sound", "volume"
  void OnActivate() override;
  void OnDeactivate() override;

  std::string sound = "Sea";
  float volume = 0.5f;
};

}  // namespace engine
