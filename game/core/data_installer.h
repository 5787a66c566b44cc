// DataInstaller: the control and debug switches that are the same for every level, and the pool of
// nicknames for name tags. Edited as content (Settings/DataInstaller.json, which holds the pool; the
// content check "nickname pool" holds its entries to the handles' form).
#pragma once

#include "engine/serialize/asset.h"

#include <string>
#include <vector>

namespace engine {
class Scene;
}

class DataInstaller : public engine::Asset {
 public:
  bool DebugMode = false;              // the in-game log console opens at start
  bool EnableAds = false;              // advertising switch (nothing reads it yet)
  bool TapControl = false;             // tap input on
  bool JoystickControl = false;        // joystick input on
  bool ShowJoystick = false;           // joystick drawn on screen
  bool SwipeControl = false;           // swipe input on
  bool InstantAccruedMoney = false;    // a coin shower credits its whole reward when the coins start flying
  std::vector<std::string> Nicknames;  // the name tags' handles; empty unless the file lists them

  void Visit(engine::FieldVisitor& v) override;

  // Puts the control switches into the scene: joystick images, the input components of the object
  // "GameManager", and whether the start button catches touches. The content tools' reaction to an
  // edit; the game runs it once when its scene is built. Stops quietly at the first missing piece.
  void Apply(engine::Scene& scene) const;
};
