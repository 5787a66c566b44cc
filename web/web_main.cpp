// The browser's entry point. The page (web/site/index.html) has mounted the data folder from
// IndexedDB and fetched any scenario file before main runs, and passes the command line the desktop
// takes (--content /content --data-dir /data [--scenario FILE] ...). Here the run starts as on the
// desktop; then the browser calls one function per frame, which pumps SDL's events into Input,
// applies due scenario steps, runs the player loop, presents, and hands stored values to IndexedDB
// whenever the store changed.
// The browser is the game's phone: the platform bridge reports a modern API level, so the resolution
// governor measures the first seconds as on a phone, and the canvas's drawing buffer follows the
// rendering size it sets (never more pixels than the screen has). A bite or a wave buzzes the phone
// through navigator.vibrate where the browser has it.
//   [SECTION] page hooks
//   [SECTION] events
//   [SECTION] the frame
//   [SECTION] start
#include "app/app_options.h"
#include "app/run_session.h"
#include "app/sdl_input_feed.h"
#include "engine/audio/audio.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/graphics.h"
#include "engine/render/platform_window.h"
#include "engine/render/screen.h"
#include "game/utilities/screen_resolution.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

using namespace engine;

// ---- [SECTION] page hooks --------------------------------------------------------------------------
// Implemented in web/harbor_lib.js.
extern "C" {
void harbor_page_error(const char* title, const char* text);  // a message over the canvas
void harbor_page_started();                                   // the first frame is on screen
void harbor_page_persist();                                   // copy the data folder to IndexedDB
void harbor_page_fit();                                       // calls harbor_resize with the page's box
void harbor_page_finished(int status, const char* summary);   // a scenario run ended
void harbor_page_vibrate(int milliseconds);                   // navigator.vibrate, where there is one
}

namespace {

struct WebRun {
  std::unique_ptr<RunSession> session;
  SDL_Window* window = nullptr;
  std::unique_ptr<SdlInputFeed> input;  // once the window is made
  double last = 0;                      // ms, emscripten_get_now at the previous frame
  double gameTime = 0;                  // s
  bool hidden = false;
  bool finished = false;
  bool started = false;
  uint64_t persisted = 0;  // the store's revision last handed to IndexedDB
  int governorHeight = 0;  // the rendering height the governor chose, once it chose one
};

// What the page's API level is, to the resolution governor: a browser is a phone of today.
constexpr int kBrowserApiLevel = 34;

WebRun& Run() {
  static WebRun run;
  return run;
}

void Persist() {
  uint64_t revision = Prefs::Store().Revision();
  if (revision == Run().persisted) return;
  Run().persisted = revision;
  harbor_page_persist();
}

// The screen's pixels of the canvas's box: its CSS size at the device's pixel ratio.
void ScreenPixels(int& w, int& h) {
  double cw = 0, ch = 0;
  emscripten_get_element_css_size("#canvas", &cw, &ch);
  const double ratio = emscripten_get_device_pixel_ratio();
  w = static_cast<int>(std::lround(cw * ratio));
  h = static_cast<int>(std::lround(ch * ratio));
}

// The drawing buffer: the screen's pixels, or, once the governor lowered the resolution, its height
// (never more than the screen's) at the box's shape. A box that changes shape later (a phone turned
// on its side) keeps the governor's height and takes the new shape, so the picture is never
// stretched. The rendering size is the buffer's: the picture goes to the page unscaled.
void FitDrawingBuffer() {
  WebRun& r = Run();
  int w = 0, h = 0;
  ScreenPixels(w, h);
  if (w <= 0 || h <= 0) return;
  if (Screen::ResolutionIsSet() && r.governorHeight == 0) r.governorHeight = Screen::Height();
  if (r.governorHeight > 0 && r.governorHeight < h) {
    w = static_cast<int>(std::ceil(static_cast<double>(w) * r.governorHeight / h));
    h = r.governorHeight;
    if (Screen::Width() != w || Screen::Height() != h) Screen::SetResolution(w, h);
  }
  int bw = 0, bh = 0;
  emscripten_get_canvas_element_size("#canvas", &bw, &bh);
  if (bw != w || bh != h) emscripten_set_canvas_element_size("#canvas", w, h);
}

void ReportSize() {
  FitDrawingBuffer();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(Run().window, &dw, &dh);
  Screen::SetWindowSize(dw, dh);
}

// ---- [SECTION] events ------------------------------------------------------------------------------

void PumpEvents() {
  WebRun& r = Run();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (PlatformWindow::Dispatch(e) || r.input->Feed(e)) continue;
    if (e.type != SDL_WINDOWEVENT) continue;
    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) ReportSize();
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) r.input->ReleaseHeld();
  }
}

// ---- [SECTION] the frame ---------------------------------------------------------------------------

void EndRun(int status) {
  WebRun& r = Run();
  r.finished = true;
  std::ostringstream out, err;
  status = r.session->Finish(status, Time::Now(), Time::FrameCount(), out, err);
  std::cout << out.str();
  if (!err.str().empty()) std::cerr << err.str();
  Persist();
  harbor_page_finished(status, (out.str() + err.str()).c_str());
}

void Frame() {
  WebRun& r = Run();
  double now = emscripten_get_now();
  float dt = static_cast<float>((now - r.last) / 1000.0);
  r.last = now;
  if (r.finished) return;
  PumpEvents();
  if (r.hidden) return;  // the browser slows a hidden tab's frames down anyway; the game waits
  const RunPlan& plan = r.session->Plan();
  // A scenario is timed in game time: the same fixed frames as the desktop gives it.
  if (plan.scenario) dt = 1.f / plan.fps;
  // A stall (a tab brought back, a slow phone) must not turn into one giant step.
  dt = std::clamp(dt, 1e-4f, 0.1f);

  if (!r.session->ApplyDue(Time::Now(), Time::FrameCount())) Application::Quit(2);
  Input::BeginFrame();
  PlayerLoop::Frame(dt);
  r.gameTime += dt;
  // The governor decides inside the frame (before the first one is drawn when a slow device was
  // stored): the buffer follows before the picture is presented.
  FitDrawingBuffer();
  int dw = 0, dh = 0;
  emscripten_get_canvas_element_size("#canvas", &dw, &dh);
  Graphics::Present(dw, dh);
  Persist();
  if (!r.started) {
    r.started = true;
    harbor_page_started();
  }
  if (Application::QuitRequested()) {
    EndRun(Application::QuitStatus());
  } else if (plan.secondsGiven && plan.seconds > 0 && r.gameTime + 1e-6 >= plan.seconds) {
    EndRun(0);
  }
}

}  // namespace

// Called by the page.
extern "C" {

// The dump of this moment, as --dump writes it; the caller frees it.
EMSCRIPTEN_KEEPALIVE char* harbor_dump() {
  WebRun& r = Run();
  std::string text = r.session ? r.session->Recorder().Peek("now", Time::Now(), Time::FrameCount(), {}) : "{}";
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// The box the game may fill changed (CSS pixels): the canvas follows, at the device's pixel ratio.
EMSCRIPTEN_KEEPALIVE void harbor_resize(int width, int height) {
  WebRun& r = Run();
  if (!r.window || width <= 0 || height <= 0) return;
  SDL_SetWindowSize(r.window, width, height);
  ReportSize();
}

// A hidden tab pauses: no frames, held input let go, the store handed to IndexedDB.
EMSCRIPTEN_KEEPALIVE void harbor_set_hidden(int hidden) {
  WebRun& r = Run();
  if (hidden && !r.hidden) {
    if (r.input) r.input->ReleaseHeld();
    Persist();
  }
  r.hidden = hidden != 0;
  r.last = emscripten_get_now();
}

}  // extern "C"

// ---- [SECTION] start -------------------------------------------------------------------------------

// The language the browser asks pages in ("ja-JP", "ar-EG", "pt"): the game reads the device's
// language from LANG as on the desktop, which takes the browser's form too.
// The body is JavaScript, which clang-format would space out as C++ (a broken regular expression).
// clang-format off
EM_JS(void, harbor_page_language, (char* out, int size), {
  const lang = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  stringToUTF8(lang.replace(/[^A-Za-z0-9_-]/g, ""), out, size);
});
// clang-format on

int main(int argc, char** argv) {
  char lang[64] = {0};
  harbor_page_language(lang, sizeof lang);
  if (lang[0]) setenv("LANG", lang, 1);
  std::ostringstream out, err;
  ParsedOptions parsed = ParseAppOptions(argc, argv, "/", out, err);
  if (parsed.exitNow) {
    harbor_page_error("The page's address is not understood", (out.str() + err.str()).c_str());
    return parsed.exitStatus;
  }
  RunPlan plan;
  if (MakeRunPlan(parsed.options, plan, err) != 0) {
    harbor_page_error("The scenario cannot run", err.str().c_str());
    return 2;
  }
  // The window first: a browser without WebGL 2 says so before any content is read.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    harbor_page_error("The game cannot start", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  WebRun& r = Run();
  // Resizable: SDL keeps the canvas at the page's size, in device pixels.
  r.window = SDL_CreateWindow("Harbor Run", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext context = r.window ? SDL_GL_CreateContext(r.window) : nullptr;
  if (!context) {
    harbor_page_error("This browser has no WebGL 2",
                      "Harbor Run draws with WebGL 2. Try a current browser, or turn on hardware acceleration.");
    return 1;
  }
  SDL_GL_MakeCurrent(r.window, context);
  if (!Graphics::Init()) {
    harbor_page_error("This browser has no WebGL 2", "The graphics could not start; the browser's console says why.");
    return 1;
  }
  PlatformWindow::Set(r.window, context);
  ScreenResolution::SetSdkIntBridge([] { return std::optional<int>(kBrowserApiLevel); });
  Audio::SetVibrator([](int ms) { harbor_page_vibrate(ms); });
  r.input = std::make_unique<SdlInputFeed>(r.window, SdlInputFeed::Fingers::FirstIsPrimary);
  Graphics::SetMultisample(4);
  Graphics::Install();
  // CSS pixels are 1/96 inch; the device has devicePixelRatio pixels to each.
  Screen::SetSize(Screen::Size(), static_cast<float>(96 * emscripten_get_device_pixel_ratio()));
  harbor_page_fit();
  ReportSize();

  r.session = std::make_unique<RunSession>(std::move(plan));
  if (int status = r.session->Start(err); status != 0) {
    std::cerr << err.str();
    harbor_page_error(status == 1 ? "The game's files have problems" : "The game cannot start", err.str().c_str());
    return status;
  }
  Log::Info(fmt::format("Web: {} on '{}'", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
  r.last = emscripten_get_now();
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
