// Screen: the rendering resolution, which may differ from the window's size (slow devices draw
// fewer pixels and the window shows them scaled up). Everything the game sees in pixels (input
// positions, UI layout, world-to-screen points) is in the rendering resolution, and Size() is it.
#pragma once

#include "engine/core/math.h"

namespace engine {

class Screen {
 public:
  static int Width();   // rendering width, pixels
  static int Height();  // rendering height, pixels
  static Vec2 Size();   // (Width(), Height()) as floats
  static float Dpi();   // dots per inch; 160 (the usual phone) until a device reports it
  // Sets the rendering size and the density directly, as a device or a headless run reports them
  // (a dpi of 0 or less reads as 160). It does not count as SetResolution: the window still rules.
  static void SetSize(Vec2 sizePixels, float dpi);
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
