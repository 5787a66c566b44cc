// The window as other engine modules see it (the debug console's ImGui back end needs the SDL
// window, the GL context and the raw events). The window runner fills this in; headless it stays
// empty. SDL types are kept opaque so that headless modules need not include SDL.
#pragma once

#include "engine/core/math.h"

#include <functional>

union SDL_Event;
struct SDL_Window;

namespace engine {

class PlatformWindow {
 public:
  static SDL_Window* Window();  // null without a window
  static void* GlContext();     // SDL_GLContext; null without a window
  static bool Open() { return Window() != nullptr; }

  // Raw SDL events, before the runner turns them into Input. A listener returning true consumes
  // the event (the game's Input does not see it): ImGui does so while it wants the mouse/keyboard.
  using EventListener = std::function<bool(const SDL_Event& event)>;
  static int AddEventListener(EventListener listener);
  static void RemoveEventListener(int id);

  // A point of the window (window points, top-left origin, as SDL reports the mouse) in rendering
  // pixels (bottom-left origin), through the letterboxed picture that Graphics::Present shows.
  // Without a window the point comes back with only its y flipped against the rendering height.
  static Vec2 WindowToRender(Vec2 windowPoint);

  // Called once when the window is about to close, while its GL context is still current: GPU
  // objects of other modules (ImGui's) are released here.
  static int AddCloseHook(std::function<void()> hook);
  static void RemoveCloseHook(int id);

  // Runner side. Set(nullptr, nullptr) runs the close hooks first.
  static void Set(SDL_Window* window, void* glContext);
  static bool Dispatch(const SDL_Event& event);  // true when a listener consumed it
};

}  // namespace engine
