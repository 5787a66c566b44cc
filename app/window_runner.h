// The windowed runner: an SDL window in a phone's shape with a GL ES 3.0 context, the event pump that
// feeds engine Input (the mouse as finger 0, real touches as fingers 1..n, keys by SDL key names),
// and the frame loop with vsync, an optional frame cap, an end time and a screenshot.
// With no display (no DISPLAY / WAYLAND_DISPLAY) it uses SDL's offscreen video driver, so
// `--seconds 1 --screenshot out.png` works on a machine without X.
#pragma once

#include <functional>
#include <string>

struct WindowOptions {
  int width = 540;            // window size, pixels
  int height = 960;
  std::string title = "Harbor Run";
  float fps = 0;              // frame cap (frames per second); 0 = vsync only
  float seconds = 0;          // end after this much game time; 0 = until the window is closed
  std::string screenshot;     // PNG written from the last frame when the run ends after `seconds`
  bool vsync = true;
  float fixedDeltaTime = 0;   // > 0: every frame advances exactly this (repeatable runs); else real time
  bool hidden = false;        // create the window hidden (tests)
};

// Opens the window, then every frame: pumps events into Input, calls perFrameHook (scenario steps;
// may be empty), calls Input::BeginFrame (so input fed by the hook counts for this frame), runs
// PlayerLoop::Frame (which renders through the Render stage, installed here) and presents.
// The caller loads the scene before. Returns the process exit status: 0, Application's quit
// status when the game asked to quit, 1 when no window or context could be made or nothing was
// rendered, 2 when the screenshot file could not be written (each with a log error saying why).
int RunWindowed(const WindowOptions& options, std::function<void()> perFrameHook);
