// CanvasChangeParent: hangs its canvas under the main camera (keeping where it is in the world), for
// canvases that must move with the view.
#pragma once

#include "engine/core/component.h"

class CanvasChangeParent : public engine::Component {
 public:
  void OnFirstFrame() override;
};
