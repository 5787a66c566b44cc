// The windowed run (see window_runner.h).
// Sections: the leak checker and the GL driver · starting video (Mesa's GL thread) · window
// sizes (fit 9:16 to the display, keep a phone's shape) · RunWindowed: window and context, the event pump, the frame,
// the cap, the screenshot.
#include "app/window_runner.h"

#include "app/sdl_input_feed.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/input/input.h"
#include "engine/render/graphics.h"
#include "engine/render/platform_window.h"
#include "engine/render/screen.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#define HARBOR_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HARBOR_LEAK_CHECKER 1
#endif
#endif
#if HARBOR_LEAK_CHECKER
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <cstring>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

using namespace engine;

namespace {

// The system's GL driver and D-Bus client (which SDL loads for the window) keep a few allocations for
// the whole process and are unloaded again before the leak checker looks, so their stacks end in an
// unnamed module that no suppression can match. What they allocate while the window and its context
// come up is theirs, not ours: the leak checker is told to ignore it there, and only there.
struct SystemAllocations {
#if HARBOR_LEAK_CHECKER
  __lsan::ScopedDisabler ignore;
#endif
};

// The GL driver keeps state for the whole process in its globals and is unloaded at SDL_Quit, before
// the leak checker runs; what those globals held then looks leaked, from a module with no name. Kept
// loaded to the end, its globals stay what they are: roots. Only in builds with the leak checker.
void KeepGlDriverLoaded() {
#if HARBOR_LEAK_CHECKER
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_mesa.so") || std::strstr(name, "_dri.so")))
          dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);  // a reference that is never dropped
        return 0;
      },
      nullptr);
#endif
}

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

bool InitVideo() {
  // Mesa's software GL does the vertex work on the thread that submits; its GL thread takes that off
  // the game's frame, as a phone's GPU would. The player's own setting wins. Mesa takes the option
  // only from the environment and then prints a notice on every start, unless its messages are
  // silenced: so they are, when we set the option and the player has not asked for Mesa's messages.
  if (!std::getenv("mesa_glthread")) {
    setenv("mesa_glthread", "true", 1);
    setenv("MESA_DEBUG", "silent", 0);
  }
  // With no display server the offscreen driver (EGL on Mesa) still gives a GL ES context, so a
  // screenshot run works on a bare machine. An explicit SDL_VIDEODRIVER always wins.
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  if (!(forced && *forced) && !HasDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
  Log::Warning(fmt::format("Window: SDL video failed ({}); trying the offscreen driver", SDL_GetError()));
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
  Log::Error(fmt::format("Window: SDL video failed: {}", SDL_GetError()));
  return false;
}

// The display's area that windows may take (its size less the panels); nothing for the offscreen
// driver, whose "display" is a made-up size that screenshots should not depend on.
WindowSize UsableArea() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "offscreen") return {};
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return {};
  return {r.w, r.h};
}

void ReportSize(SDL_Window* window) {
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  Screen::SetWindowSize(dw, dh);
}

}  // namespace

WindowSize FitPortrait(WindowSize usable, int borderWidth, int borderHeight) {
  if (usable.width <= 0 || usable.height <= 0) return {540, 960};
  int height = std::max(16, usable.height - std::max(0, borderHeight));
  int width = height * 9 / 16;
  const int roomWide = std::max(9, usable.width - std::max(0, borderWidth));
  if (width > roomWide) {  // a display narrower than it is tall (a rotated monitor)
    width = roomWide;
    height = width * 16 / 9;
  }
  return {width, height};
}

WindowSize KeepPhoneShape(WindowSize resized, WindowSize before, WindowSize usable) {
  if (resized.width <= 0 || resized.height <= 0) return resized;
  // Phones run from 9:16 to 9:20 and taller; within a pixel of that range the size stays as it is.
  const bool tooWide = resized.width * 16 - resized.height * 9 > 16;
  const bool tooTall = resized.height * 9 - resized.width * 20 > 20;
  if (!tooWide && !tooTall) return resized;
  const double across = 9, down = tooWide ? 16 : 20;  // the shape to come back to
  const double dw = before.width > 0 ? std::abs(resized.width - before.width) / static_cast<double>(before.width) : 1;
  const double dh = before.height > 0 ? std::abs(resized.height - before.height) / static_cast<double>(before.height) : 0;
  WindowSize out = resized;
  if (dw > dh) out.height = static_cast<int>(std::lround(resized.width * down / across));
  else out.width = static_cast<int>(std::lround(resized.height * across / down));
  if (usable.height > 0 && out.height > usable.height) {
    out.height = usable.height;
    out.width = static_cast<int>(std::lround(out.height * across / down));
  }
  if (usable.width > 0 && out.width > usable.width) {
    out.width = usable.width;
    out.height = static_cast<int>(std::lround(out.width * down / across));
  }
  return out;
}

namespace {

// The window, its GL context and the renderer, torn down in the reverse order of their making by
// whichever way the run leaves: each step that succeeded is undone once, when the guard goes or
// when Close is called (the screenshot is encoded after the window is gone).
class WindowGuard {
 public:
  WindowGuard() = default;
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;
  ~WindowGuard() { Close(); }

  bool StartVideo() { return video_ = InitVideo(); }
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool graphics = false;

  void Close() {
    if (graphics) {
      PlatformWindow::Set(nullptr, nullptr);
      Graphics::Shutdown();
    }
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (video_) SDL_Quit();
    graphics = video_ = false;
    context = nullptr;
    window = nullptr;
  }

 private:
  bool video_ = false;
};

// Video, the window at its size (fitted to the display's frame when none is asked), the context and
// the renderer. False, with a log error, when any of them cannot be had.
bool OpenWindow(const WindowOptions& options, WindowSize usable, WindowGuard& guard, WindowSize& size) {
  if (!guard.StartVideo()) return false;
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own target with depth

  // Created hidden at the fitted size, then fitted again once the frame's borders are known.
  const bool fit = options.width <= 0 || options.height <= 0;
  size = fit ? FitPortrait(usable, 0, 0) : WindowSize{options.width, options.height};
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  guard.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                  flags);
  if (!guard.window) {
    Log::Error(fmt::format("Window: cannot create a {}x{} window: {}", size.width, size.height, SDL_GetError()));
    return false;
  }
  if (!options.hidden) SDL_ShowWindow(guard.window);  // shown first: a window manager gives borders to mapped windows
  int top = 0, left = 0, bottom = 0, right = 0;
  if (fit && SDL_GetWindowBordersSize(guard.window, &top, &left, &bottom, &right) == 0) {
    WindowSize framed = FitPortrait(usable, left + right, top + bottom);
    if (!(framed == size)) {
      size = framed;
      SDL_SetWindowSize(guard.window, size.width, size.height);
      SDL_SetWindowPosition(guard.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  guard.context = SDL_GL_CreateContext(guard.window);
  if (!guard.context) {
    Log::Error(fmt::format("Window: cannot create an OpenGL ES 3.0 context: {}", SDL_GetError()));
    return false;
  }
  SDL_GL_MakeCurrent(guard.window, guard.context);
  return true;
}

// Without vsync nothing paces the frames: the cap (frames per second; 0 = none) keeps the loop from
// burning every core it can get. The offscreen driver accepts a swap interval but has no display to
// wait for.
float FrameCap(const WindowOptions& options) {
  const bool wantVsync = options.vsync && !options.uncapped;
  bool vsync = SDL_GL_SetSwapInterval(wantVsync ? 1 : 0) == 0 && wantVsync && SDL_GL_GetSwapInterval() == 1 &&
               std::string_view(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") != "offscreen";
  // With vsync the cap sits at the display's rate, where it never bites, as a backstop for drivers
  // that accept a swap interval and still do not wait (a virtual X server).
  SDL_DisplayMode mode{};
  const float refresh = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30
                            ? static_cast<float>(mode.refresh_rate)
                            : 0.f;
  const float cap = options.uncapped ? 0.f : options.fps > 0 ? options.fps : vsync && refresh > 0 ? refresh : kDefaultWindowFps;
  if (wantVsync && !vsync) Log::Info(fmt::format("Window: no vsync here; frames are capped at {:g} fps", cap));
  return cap;
}

// The renderer installed on the window's context, and the screen's size and density.
void StartGraphics(WindowGuard& guard) {
  KeepGlDriverLoaded();
  Log::Info(fmt::format("Window: {} on '{}' ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER)), SDL_GetCurrentVideoDriver()));
  PlatformWindow::Set(guard.window, guard.context);
  Graphics::SetMultisample(4);  // low-poly edges are long and straight: jaggies show at once
  Graphics::Install();
  float ddpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) ddpi = 160;
  Screen::SetSize(Screen::Size(), ddpi);
  ReportSize(guard.window);
}

// The window's events of one frame; false once the run is to end (Escape, the close button).
class EventPump {
 public:
  EventPump(SDL_Window* window, WindowSize shown, WindowSize usable)
      : window_(window), input_(window, SdlInputFeed::Fingers::AfterTheMouse), shown_(shown), usable_(usable) {}

  bool Pump() {
    SDL_Event e;
    bool running = true;
    while (SDL_PollEvent(&e)) {
      if (PlatformWindow::Dispatch(e)) continue;
      switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_WINDOWEVENT: running = OnWindowEvent(e.window) && running; break;
        case SDL_KEYDOWN:
          // Escape quits like the close button: the session then stores and closes.
          if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) running = false;
          else input_.Feed(e);
          break;
        default: input_.Feed(e); break;
      }
    }
    return running;
  }

 private:
  bool OnWindowEvent(const SDL_WindowEvent& w) {
    if (w.event == SDL_WINDOWEVENT_RESIZED) {
      // A resize by the user: bring it back to a phone's shape (the next resize event then matches
      // and stays). A window manager that insists on its own size (tiling) gets it: the answer to
      // our request is accepted as it is, so the two never argue.
      WindowSize resized{w.data1, w.data2};
      WindowSize kept = answering_ ? resized : KeepPhoneShape(resized, shown_, usable_);
      answering_ = !(kept == resized);
      if (answering_) SDL_SetWindowSize(window_, kept.width, kept.height);
      shown_ = kept;
    }
    if (w.event == SDL_WINDOWEVENT_SIZE_CHANGED || w.event == SDL_WINDOWEVENT_RESIZED) ReportSize(window_);
    if (w.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.ReleaseHeld();
    return w.event != SDL_WINDOWEVENT_CLOSE;
  }

  SDL_Window* window_;
  SdlInputFeed input_;
  WindowSize shown_;  // the size last set or accepted, for keeping the shape on a resize
  WindowSize usable_;
  bool answering_ = false;  // we asked for a size: the next resize is the window manager's answer
};

// Writes the picture read back before the teardown; the status the run ends with.
int WriteShot(const Image& shot, const std::string& path, int status) {
  if (shot.Empty()) {
    Log::Error(fmt::format("Window: nothing was rendered, no screenshot written to {}", path));
    return 1;
  }
  if (!shot.WritePNG(path)) return 2;  // the file the command line named cannot be written: a usage problem
  Log::Info(fmt::format("Window: screenshot {}x{} written to {}", shot.width, shot.height, path));
  return status;
}

}  // namespace

int RunWindowed(const WindowOptions& options, const std::function<void()>& perFrameHook, WindowStats* stats) {
  WindowGuard guard;
  const WindowSize usable = UsableArea();
  WindowSize size;
  // From the video subsystem to a serving context, allocations are the system's (see above).
  std::optional<SystemAllocations> systemAllocations(std::in_place);
  if (!OpenWindow(options, usable, guard, size)) return 1;
  const float cap = FrameCap(options);
  if (!(guard.graphics = Graphics::Init())) return 1;
  systemAllocations.reset();
  StartGraphics(guard);

  EventPump events(guard.window, size, usable);
  bool running = true;
  bool timedOut = false;
  double gameTime = 0;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  auto nextFrame = last;
  const auto started = last;
  int64_t frames = 0;
  while (running && events.Pump()) {
    auto now = Clock::now();
    float dt = options.fixedDeltaTime > 0 ? options.fixedDeltaTime : std::chrono::duration<float>(now - last).count();
    last = now;
    dt = std::clamp(dt, 1e-4f, 0.1f);  // a stall (a debugger, a dragged window) must not turn into one giant step

    if (perFrameHook) perFrameHook();
    Input::BeginFrame();
    PlayerLoop::Frame(dt);
    gameTime += dt;
    ++frames;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(guard.window, &dw, &dh);
    Graphics::Present(dw, dh);
    SDL_GL_SwapWindow(guard.window);

    if (Application::QuitRequested()) running = false;
    if (options.seconds > 0 && gameTime + 1e-6 >= options.seconds) running = !(timedOut = true);
    if (cap > 0 && running) {
      nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap));
      auto after = Clock::now();
      if (nextFrame > after) std::this_thread::sleep_until(nextFrame);
      else nextFrame = after;  // behind: do not try to catch up with a burst
    }
  }

  if (stats) {
    stats->frames = frames;
    stats->wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  }
  int status = Application::QuitRequested() ? Application::QuitStatus() : 0;
  // The picture is read back while the context lives, and encoded once the window, its context and
  // the multisampled screen target are gone: the encoder's buffers then take the place of the GPU's
  // instead of adding to the run's peak memory.
  Image shot;
  if (!options.screenshot.empty()) {
    if (!timedOut) Log::Warning("Window: the run ended before --seconds; the screenshot shows the last frame");
    shot = Graphics::ReadScreen();
  }
  guard.Close();
  return options.screenshot.empty() ? status : WriteShot(shot, options.screenshot, status);
}
