// SDL's mouse, touch and key events as the engine's Input, one translation for the desktop window
// and the web page: positions in rendering pixels from the bottom left, keys by SDL's key names, a
// record of what is held so that it can be let go when the window loses the keyboard. The two
// differ only in which finger is the primary pointer (finger 0).
#pragma once

#include "engine/core/math.h"

#include <SDL2/SDL.h>

#include <map>
#include <string>
#include <vector>

class SdlInputFeed {
 public:
  enum class Fingers {
    // The mouse is finger 0 and touches take 1, 2, ... (a desktop, where a touch screen is extra).
    AfterTheMouse,
    // The first finger down is finger 0, as on a phone; a mouse (a desktop browser) is finger 0
    // too, and a press while a finger holds 0 is ignored. Later fingers take the lowest free number.
    FirstIsPrimary,
  };

  SdlInputFeed(SDL_Window* window, Fingers fingers) : window_(window), fingers_(fingers) {}

  // Feeds one mouse, touch or key event to Input (true); anything else (window events, quitting)
  // is the caller's (false). The platform window's listeners (the log console) see events first:
  // the caller offers them there before.
  bool Feed(const SDL_Event& e);

  // Ends a held mouse press and releases held keys. Their releases would go to whichever window
  // has the focus now: without this the ship would sail on and a key stay down after switching
  // windows or hiding the tab.
  void ReleaseHeld();

 private:
  int FingerNumber(SDL_FingerID finger);
  bool FingerHolds(int number) const;

  SDL_Window* window_;
  Fingers fingers_;
  std::map<SDL_FingerID, int> fingerNumbers_;
  bool mouseDown_ = false;
  engine::Vec2 mouseAt_{0};
  std::vector<std::string> keysHeld_;
};
