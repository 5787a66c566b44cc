// Screen: the rendering resolution, which may differ from the window's size (slow devices draw
// fewer pixels and the window shows them scaled up). Everything the game sees in pixels (input
// positions, UI layout, world-to-screen points) is in the rendering resolution. Input::ScreenSize()
// always equals (Width(), Height()).
#pragma once

#include "engine/core/math.h"

namespace engine {

class Screen {
 public:
  static int Width();   // rendering width, pixels
  static int Height();  // rendering height, pixels
  // Sets the rendering resolution; it then holds until the next call or ResetResolution, whatever the
  // window does. Sizes below 1 are refused with a log error.
  static void SetResolution(int width, int height);
  static bool ResolutionIsSet();  // SetResolution was called since the last reset
  static void ResetResolution();  // the rendering resolution follows the window again

  // The window's drawable size in pixels (equal to the rendering size headless). The window
  // runner reports changes; while no resolution is set, the rendering size follows.
  static Vec2 WindowSize();
  static void SetWindowSize(int width, int height);
};

}  // namespace engine
