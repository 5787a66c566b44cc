// ImGuiLayer: Dear ImGui on the game's window, for developer tools (the log console). It exists only
// while a window with a GL context is open and at least one tool uses it: headless runs and tests
// without a window never create an ImGui context at all.
//
// ImGui draws as a screen overlay into the rendering target, at the rendering resolution, so its
// windows show in screenshots and scale with the picture like the game's own UI. Its pointer is the
// mouse or the first finger, mapped into rendering pixels; a press that lands on a tool's window is
// kept from the game (the game sees neither it nor its drag), the rest passes through untouched.
#pragma once

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"  // Rect

#include <functional>

namespace engine {

class ImGuiLayer {
 public:
  // A tool's drawing, called between ImGui's NewFrame and Render of every rendered frame. It
  // returns the rects (rendering pixels, bottom-left origin) its windows cover this frame, so that
  // presses on them are kept from the game; an empty list while it shows nothing.
  using Draw = std::function<std::vector<Rect>()>;

  // Adds a tool; the first one brings ImGui up on the open window. Returns 0 (and does nothing)
  // without a window or GL: that is the headless case, not an error.
  static int Add(Draw draw);
  static void Remove(int id);  // the last one to leave takes ImGui down again

  static bool Active();  // ImGui is up (a window, GL, and at least one tool)

  // The pixels of ImGui's font and widgets scale with the rendering height (1 at 640 pixels), so a
  // console stays readable on a tall phone picture.
  static float Scale();
};

}  // namespace engine
