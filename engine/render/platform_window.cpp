#include "engine/render/platform_window.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
struct WindowState {
  SDL_Window* window = nullptr;
  void* context = nullptr;
  std::vector<std::pair<int, PlatformWindow::EventListener>> listeners;
  int next = 1;
};
WindowState& W() {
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

void PlatformWindow::Set(SDL_Window* window, void* glContext) {
  W().window = window;
  W().context = glContext;
}

bool PlatformWindow::Dispatch(const SDL_Event& event) {
  auto listeners = W().listeners;  // a listener may remove itself
  bool consumed = false;
  for (auto& [id, fn] : listeners) consumed |= fn(event);
  return consumed;
}

}  // namespace engine
