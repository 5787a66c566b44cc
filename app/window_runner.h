// The windowed runner: an SDL window in a phone's shape with a GL ES 3.0 context, the event pump that
// feeds engine Input (the mouse as finger 0, real touches as fingers 1..n, keys by SDL key names),
// and the frame loop with vsync, a frame cap, an end time and a screenshot. The window opens in the
// phone's 9:16 shape, as tall as the display's usable area allows (or at the size asked), and keeps
// a phone's shape, 9:16 to 9:20, when resized.
// Escape and the window's close button end the run cleanly (status 0).
// With no display (no DISPLAY / WAYLAND_DISPLAY) it uses SDL's offscreen video driver, so
// `--seconds 1 --screenshot out.png` works on a machine without X.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

inline constexpr float kDefaultWindowFps = 60;  // the cap when the display gives no vsync

struct WindowOptions {
  int width = 0;  // window size, pixels; 0 = fit 9:16 to the display
  int height = 0;
  std::string title = "Harbor Run";
  float fps = 0;           // frame cap (frames per second); 0 = the display's rate with vsync, else kDefaultWindowFps
  bool uncapped = false;   // no cap and no vsync: frames as fast as they render (scenario --fast)
  float seconds = 0;       // end after this much game time; 0 = until the window is closed
  std::string screenshot;  // PNG written from the last frame when the run ends after `seconds`
  bool vsync = true;
  float fixedDeltaTime = 0;  // > 0: every frame advances exactly this (repeatable runs); else real time
  bool hidden = false;       // create the window hidden (tests)
};

// Opens the window, then every frame: pumps events into Input, calls perFrameHook (scenario steps;
// may be empty), calls Input::BeginFrame (so input fed by the hook counts for this frame), runs
// PlayerLoop::Frame (which renders through the Render stage, installed here) and presents.
// The caller loads the scene before. Returns the process exit status: 0, Application's quit
// status when the game asked to quit, 1 when no window or context could be made or nothing was
// rendered, 2 when the screenshot file could not be written (each with a log error saying why).
struct WindowStats {
  int64_t frames = 0;
  double wallSeconds = 0;  // real time from the first frame to the end of the last
  double Fps() const { return wallSeconds > 0 ? static_cast<double>(frames) / wallSeconds : 0; }
};
int RunWindowed(const WindowOptions& options, const std::function<void()>& perFrameHook, WindowStats* stats = nullptr);

// Window sizes in the phone's shape, 9:16 (pure, so that the rules can be tested without a display).
struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};
// The largest 9:16 window whose frame (the borders around the drawable area) fits the usable area;
// the default 540 x 960 when the usable area is unknown (zero).
WindowSize FitPortrait(WindowSize usable, int borderWidth, int borderHeight);
// A phone's shape nearest to what a resize gave: a size from 9:16 to 9:20 (within a pixel) is kept as
// it is; a wider one comes back to 9:16, a taller one to 9:20, led by the side the user dragged more,
// within `usable` (when known).
WindowSize KeepPhoneShape(WindowSize resized, WindowSize before, WindowSize usable);
