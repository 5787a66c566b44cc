// SDL events as the game's input: which finger number each touch and the mouse get on the desktop
// and on a phone's page, and letting go of what is held. No window: positions are not what is
// checked here (the window runner's probe checks them through a real window).
#include "app/sdl_input_feed.h"

#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Input;
using engine::TouchPhase;

SDL_Event Finger(Uint32 type, SDL_FingerID id) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = e.tfinger.y = 0.5f;
  return e;
}

SDL_Event Mouse(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 20;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The finger numbers that began in one frame, after feeding `events`.
std::vector<int> Began(SdlInputFeed& feed, const std::vector<SDL_Event>& events) {
  for (const SDL_Event& e : events) EXPECT_TRUE(feed.Feed(e)) << "event type " << e.type;
  Input::BeginFrame();
  std::vector<int> ids;
  for (const engine::Touch& t : Input::Touches())
    if (t.phase == TouchPhase::Began) ids.push_back(t.fingerId);
  return ids;
}

TEST(SdlInputFeed, NumbersFingersAfterTheMouseOnADesktopAndFromTheFirstFingerOnAPhone) {
  using Fingers = SdlInputFeed::Fingers;
  const SDL_Event aDown = Finger(SDL_FINGERDOWN, 11), aUp = Finger(SDL_FINGERUP, 11);
  const SDL_Event bDown = Finger(SDL_FINGERDOWN, 22), cDown = Finger(SDL_FINGERDOWN, 33);
  const SDL_Event mouseDown = Mouse(SDL_MOUSEBUTTONDOWN);
  struct Step {
    std::vector<SDL_Event> events;
    std::vector<int> began;
  };
  struct Case {
    const char* what;
    Fingers fingers;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"desktop: touches from 1, the lowest free number, the mouse 0 beside them",
       Fingers::AfterTheMouse,
       {{{aDown}, {1}}, {{bDown}, {2}}, {{aUp}, {}}, {{cDown}, {1}}, {{mouseDown}, {0}}}},
      {"phone: the first finger is the pointer, the next takes 1, a freed 0 goes to the next finger",
       Fingers::FirstIsPrimary,
       {{{aDown}, {0}}, {{bDown}, {1}}, {{aUp}, {}}, {{cDown}, {0}}}},
      {"phone: a mouse press while a finger holds 0 is not a second pointer",
       Fingers::FirstIsPrimary,
       {{{aDown}, {0}}, {{mouseDown}, {}}}},
      {"phone: with the mouse held, the first finger takes 1", Fingers::FirstIsPrimary, {{{mouseDown}, {0}}, {{aDown}, {1}}}},
  };
  for (const Case& c : cases) {
    Input::Reset();
    SdlInputFeed feed(nullptr, c.fingers);
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(Began(feed, c.steps[i].events), c.steps[i].began) << c.what << ", step " << i + 1;
  }
  Input::Reset();
}

TEST(SdlInputFeed, LetsGoOfTheHeldPressAndKeysButNotOfWhatWasReleased) {
  Input::Reset();
  SdlInputFeed feed(nullptr, SdlInputFeed::Fingers::AfterTheMouse);
  for (const SDL_Event& e : {Mouse(SDL_MOUSEBUTTONDOWN), Key(SDL_KEYDOWN, SDLK_g), Key(SDL_KEYDOWN, SDLK_w),
                             Key(SDL_KEYUP, SDLK_w), Key(SDL_KEYDOWN, SDLK_w, true)})
    feed.Feed(e);
  Input::BeginFrame();
  ASSERT_TRUE(Input::PointerHeld());
  ASSERT_TRUE(Input::KeyHeld("G"));
  EXPECT_FALSE(Input::KeyHeld("W")) << "a key repeat after the release held W again";

  feed.ReleaseHeld();
  Input::BeginFrame();
  EXPECT_FALSE(Input::PointerHeld()) << "the press outlived the focus";
  EXPECT_FALSE(Input::KeyHeld("G")) << "G stayed down";

  // Nothing is held twice: a second release, and the press's own release, feed nothing new.
  feed.ReleaseHeld();
  feed.Feed(Mouse(SDL_MOUSEBUTTONUP));
  Input::BeginFrame();
  EXPECT_FALSE(Input::PointerUp()) << "a release came after the press was already let go";
  Input::Reset();
}

}  // namespace
