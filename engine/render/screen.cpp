#include "engine/render/screen.h"

#include "engine/core/log.h"
#include "engine/input/input.h"

#include <cmath>

namespace engine {

namespace {
struct ScreenState {
  bool explicitSize = false;
  Vec2 window{0};  // 0 = never reported: the rendering size stands in
};
ScreenState& S() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::Width() { return static_cast<int>(std::lround(Input::ScreenSize().x)); }
int Screen::Height() { return static_cast<int>(std::lround(Input::ScreenSize().y)); }

void Screen::SetResolution(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error(fmt::format("Screen: refused rendering resolution {}x{} (both sides must be at least 1)", width, height));
    return;
  }
  S().explicitSize = true;
  Input::SetScreen(Vec2(width, height), Input::Dpi());
}

bool Screen::ResolutionIsSet() { return S().explicitSize; }

void Screen::ResetResolution() {
  S().explicitSize = false;
  if (S().window.x >= 1 && S().window.y >= 1) Input::SetScreen(S().window, Input::Dpi());
}

Vec2 Screen::WindowSize() { return S().window.x >= 1 ? S().window : Input::ScreenSize(); }

void Screen::SetWindowSize(int width, int height) {
  if (width < 1 || height < 1) return;  // minimised windows report 0
  S().window = Vec2(width, height);
  if (!S().explicitSize) Input::SetScreen(S().window, Input::Dpi());
}

}  // namespace engine
