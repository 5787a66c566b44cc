/*
 * Creates one SDL window and OpenGL ES 3.0 context on the first request and hands the same pair to
 * later ones. The attempt and its result sit in a function-local static, shared by the instances
 * and the static EnsureContext. An instance sets the rendering resolution while it lives, and
 * RenderScene draws the active scene and reads it back.
 */
#include "engine/render/offscreen_context.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/graphics.h"
#include "engine/render/screen.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace engine::testing {

namespace {
struct ContextState {
  bool tried = false;
  bool ok = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};
ContextState& C() {
  static ContextState c;
  return c;
}

bool Create() {
  ContextState& c = C();
  // The offscreen driver renders through EGL with no display server at all, which is what a test
  // machine has; the window is never shown and only carries the context.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(fmt::format("OffscreenContext: SDL video (offscreen driver) failed: {}", SDL_GetError()));
    return false;
  }
  // SDL chooses the window's pixel format from these attributes, so they have to be set before the
  // window is created.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  c.window = SDL_CreateWindow("offscreen", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!c.window) {
    Log::Error(fmt::format("OffscreenContext: no window: {}", SDL_GetError()));
    return false;
  }
  c.context = SDL_GL_CreateContext(c.window);
  if (!c.context) {
    Log::Error(fmt::format("OffscreenContext: no GL ES 3.0 context: {}", SDL_GetError()));
    return false;
  }
  SDL_GL_MakeCurrent(c.window, c.context);
  return Graphics::Init();
}
}  // namespace

bool OffscreenContext::EnsureContext() {
  ContextState& c = C();
  if (!c.tried) {
    // Set before the attempt, so that a failure is remembered: later calls return false without
    // trying or logging again.
    c.tried = true;
    c.ok = Create();
  } else if (c.ok) {
    // Another context may have become current since the last call.
    SDL_GL_MakeCurrent(c.window, c.context);
    if (!Graphics::Available()) c.ok = Graphics::Init();
  }
  return c.ok;
}

OffscreenContext::OffscreenContext(int width, int height) {
  ok_ = EnsureContext();
  Screen::SetResolution(width, height);
}

OffscreenContext::~OffscreenContext() { Screen::ResetResolution(); }

Image OffscreenContext::RenderScene() {
  if (!ok_) return {};
  Graphics::Render(Scene::Active());
  return Graphics::ReadScreen();
}

}  // namespace engine::testing
