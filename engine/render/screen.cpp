/*
 * Holds one shared screen state with two sizes: the rendering size and the last reported window
 * size. Window reports overwrite the rendering size until SetResolution sets explicitSize;
 * ResetResolution clears it and copies the window size back. With a 1080x1920 window,
 * SetResolution(540, 960) changes Size() but not WindowSize().
 */
#include "engine/render/screen.h"

#include "engine/core/log.h"

#include <cmath>

namespace engine {

namespace {
struct ScreenState {
  bool explicitSize = false;
  Vec2 size{540, 960};  // the rendering size
  float dpi = 160;
  Vec2 window{0};  // 0 = never reported: the rendering size stands in
};
ScreenState& S() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::Width() { return static_cast<int>(std::lround(S().size.x)); }
int Screen::Height() { return static_cast<int>(std::lround(S().size.y)); }
Vec2 Screen::Size() { return S().size; }
float Screen::Dpi() { return S().dpi; }

void Screen::SetSize(Vec2 sizePixels, float dpi) {
  S().size = sizePixels;
  S().dpi = dpi > 0 ? dpi : 160;
}

void Screen::SetResolution(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error(fmt::format("Screen: refused rendering resolution {}x{} (both sides must be at least 1)", width, height));
    return;
  }
  S().explicitSize = true;
  S().size = Vec2(width, height);
}

bool Screen::ResolutionIsSet() { return S().explicitSize; }

void Screen::ResetResolution() {
  S().explicitSize = false;
  // Before any window report there is nothing to follow, so the current size stays.
  if (S().window.x >= 1 && S().window.y >= 1) S().size = S().window;
}

// Checking x is enough: SetWindowSize stores a size only when both sides are at least 1.
Vec2 Screen::WindowSize() { return S().window.x >= 1 ? S().window : S().size; }

void Screen::SetWindowSize(int width, int height) {
  if (width < 1 || height < 1) return;  // minimised windows report 0
  S().window = Vec2(width, height);
  if (!S().explicitSize) S().size = S().window;
}

}  // namespace engine
