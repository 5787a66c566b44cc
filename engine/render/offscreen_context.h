// An offscreen GL ES context for tests and tools: no window and no display. It uses SDL's offscreen
// video driver (EGL, Mesa's llvmpipe) and keeps one context for the whole process, since some
// drivers do not survive being torn down and set up again.
#pragma once

#include "engine/render/image.h"

namespace engine::testing {

class OffscreenContext {
 public:
  // Makes (on first use) the process-wide context current, Graphics::Init()s it and sets the
  // rendering resolution to width x height.
  explicit OffscreenContext(int width = 540, int height = 960);
  ~OffscreenContext();  // resets the rendering resolution; the context itself stays for the process

  bool Ok() const { return ok_; }  // false when no context could be made (the reason was logged)
  // Renders the active scene (cameras, then overlays) and reads the screen target back.
  Image RenderScene();

  // The context alone, without changing the resolution; false when there is none.
  static bool EnsureContext();

 private:
  bool ok_ = false;
};

}  // namespace engine::testing
