// LoadScreen: the component of a loading scene; before its first frame it passes on to the scene
// that follows it in the scene list.
#pragma once

#include "engine/core/component.h"

class LoadScreen : public engine::Component {
 public:
  void OnFirstFrame() override { LoadingScene(); }
  // Loads the scene whose index follows the active one's.
  void LoadingScene();
};
