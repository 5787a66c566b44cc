/*
 * Keeps the window, its GL context and two callback lists in one process-wide state. The runner
 * stores the pointers through Set and passes raw events through Dispatch, while other modules
 * register callbacks and keep the returned ids to remove them. WindowToRender reads the stored
 * window to map mouse points into the picture.
 */
#include "engine/render/platform_window.h"

#include "engine/render/screen.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace engine {

namespace {
struct WindowState {
  SDL_Window* window = nullptr;
  void* context = nullptr;
  std::vector<std::pair<int, PlatformWindow::EventListener>> listeners;
  std::vector<std::pair<int, std::function<void()>>> closeHooks;
  // Shared by both lists, so a listener and a close hook do not get the same id; counting starts
  // at 1.
  int next = 1;
};
WindowState& W() {
  // Allocated and not freed, so it stays valid for code that runs during static destruction.
  static WindowState* w = new WindowState();
  return *w;
}
}  // namespace

SDL_Window* PlatformWindow::Window() { return W().window; }
void* PlatformWindow::GlContext() { return W().context; }

int PlatformWindow::AddEventListener(EventListener listener) {
  int id = W().next++;
  W().listeners.emplace_back(id, std::move(listener));
  return id;
}

void PlatformWindow::RemoveEventListener(int id) {
  std::erase_if(W().listeners, [id](const auto& l) { return l.first == id; });
}

Vec2 PlatformWindow::WindowToRender(Vec2 p) {
  float rw = static_cast<float>(Screen::Width()), rh = static_cast<float>(Screen::Height());
  int ww = 0, wh = 0, dw = 0, dh = 0;
  if (SDL_Window* w = W().window) {
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
  }
  if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0 || rw <= 0 || rh <= 0) return Vec2(p.x, rh - p.y);
  // Window points -> drawable pixels (high-DPI screens have more of them), then undo the fit.
  float x = p.x * static_cast<float>(dw) / static_cast<float>(ww);
  float y = static_cast<float>(dh) - p.y * static_cast<float>(dh) / static_cast<float>(wh);
  // Rendering 540x960 into a 1080x1080 drawable gives scale min(2, 1.125) = 1.125 and ox 236.25,
  // so drawable x 540 becomes 270, the middle. Points on the bars fall outside the rendering size.
  float scale = std::min(static_cast<float>(dw) / rw, static_cast<float>(dh) / rh);
  float ox = (static_cast<float>(dw) - rw * scale) * 0.5f, oy = (static_cast<float>(dh) - rh * scale) * 0.5f;
  return Vec2((x - ox) / scale, (y - oy) / scale);
}

int PlatformWindow::AddCloseHook(std::function<void()> hook) {
  int id = W().next++;
  W().closeHooks.emplace_back(id, std::move(hook));
  return id;
}

void PlatformWindow::RemoveCloseHook(int id) {
  std::erase_if(W().closeHooks, [id](const auto& h) { return h.first == id; });
}

void PlatformWindow::Set(SDL_Window* window, void* glContext) {
  if (!window && W().window) {
    auto hooks = std::move(W().closeHooks);  // each runs once, and may remove itself meanwhile
    W().closeHooks.clear();
    for (auto& [id, hook] : hooks) hook();
  }
  W().window = window;
  W().context = glContext;
}

bool PlatformWindow::Dispatch(const SDL_Event& event) {
  auto listeners = W().listeners;  // a listener may remove itself
  bool consumed = false;
  // No short circuit: later listeners still see an event that an earlier one consumed.
  for (auto& [id, fn] : listeners) consumed |= fn(event);
  return consumed;
}

}  // namespace engine
