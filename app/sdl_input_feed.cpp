// SDL events into Input (see sdl_input_feed.h).
#include "app/sdl_input_feed.h"

#include "engine/input/input.h"
#include "engine/render/platform_window.h"

#include <algorithm>

using namespace engine;

// Turns SDL mouse, finger and key events into Input calls, and returns true for those event types
// even when nothing is fed. The mouse speaks as pointer 0, while a finger keeps one number from
// its first event until it lifts. What is held lives in mouseDown_, fingerNumbers_ and keysHeld_,
// which decide whether later events count and what ReleaseHeld has to end.
bool SdlInputFeed::Feed(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Touches come as finger events; SDL's copies of them as a mouse are not fed twice.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !FingerHolds(0)) {
        mouseDown_ = true;
        mouseAt_ = PlatformWindow::WindowToRender(Vec2(e.button.x, e.button.y));
        Input::FeedPointer(0, mouseAt_, TouchPhase::Began);
      }
      return true;
    case SDL_MOUSEMOTION:
      if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID) {
        mouseAt_ = PlatformWindow::WindowToRender(Vec2(e.motion.x, e.motion.y));
        Input::FeedPointer(0, mouseAt_, TouchPhase::Moved);
      }
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID) {
        mouseDown_ = false;
        Input::FeedPointer(0, PlatformWindow::WindowToRender(Vec2(e.button.x, e.button.y)), TouchPhase::Ended);
      }
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window; turn them into window points first.
      int ww = 0, wh = 0;
      SDL_GetWindowSize(window_, &ww, &wh);
      Vec2 p = PlatformWindow::WindowToRender(Vec2(e.tfinger.x * ww, e.tfinger.y * wh));
      TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                  : TouchPhase::Moved;
      // The number is looked up before the entry is erased, so the Ended phase reaches the same
      // pointer that began. Erasing frees the number for a later finger.
      Input::FeedPointer(FingerNumber(e.tfinger.fingerId), p, phase);
      if (e.type == SDL_FINGERUP) fingerNumbers_.erase(e.tfinger.fingerId);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!e.key.repeat) {
        // Copied at once, since SDL may reuse the buffer behind the name on its next call.
        std::string key = SDL_GetKeyName(e.key.keysym.sym);
        if (key.empty()) return true;  // keys SDL has no name for mean nothing to the game
        bool down = e.type == SDL_KEYDOWN;
        auto it = std::find(keysHeld_.begin(), keysHeld_.end(), key);
        if (down && it == keysHeld_.end()) keysHeld_.push_back(key);
        if (!down && it != keysHeld_.end()) keysHeld_.erase(it);
        Input::FeedKey(key, down);
      }
      return true;
    default: return false;
  }
}

void SdlInputFeed::ReleaseHeld() {
  // No event supplies a position here, so the last one fed is used. With mouseDown_ cleared, the
  // button's later release is ignored by Feed.
  if (mouseDown_) Input::FeedPointer(0, mouseAt_, TouchPhase::Canceled);
  mouseDown_ = false;
  for (const std::string& k : keysHeld_) Input::FeedKey(k, false);
  keysHeld_.clear();
}

int SdlInputFeed::FingerNumber(SDL_FingerID finger) {
  if (auto it = fingerNumbers_.find(finger); it != fingerNumbers_.end()) return it->second;
  // The search starts at 0 or 1 and climbs past held numbers: starting at 1 with 1 and 3 held, a
  // new finger gets 2.
  int n = fingers_ == Fingers::FirstIsPrimary && !mouseDown_ ? 0 : 1;
  while (FingerHolds(n)) ++n;
  fingerNumbers_[finger] = n;
  return n;
}

bool SdlInputFeed::FingerHolds(int number) const {
  for (const auto& [finger, n] : fingerNumbers_)
    if (n == number) return true;
  return false;
}
