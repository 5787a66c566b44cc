/*
 * Queues pointer and key events as they are fed and folds them into one frame's state when
 * BeginFrame runs. Queue and state share one static object; the getters read what the last
 * BeginFrame left there, so an event fed after it shows in the next frame. The scripted stick
 * skips the queue and changes at once.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace engine {
namespace {

struct PointerEvent {
  int finger;
  Vec2 position;
  TouchPhase phase;
};
struct KeyEvent {
  std::string key;
  bool down;
};

struct State {
  std::vector<PointerEvent> pendingPointer;
  std::vector<KeyEvent> pendingKeys;
  std::vector<Touch> touches;
  std::vector<std::string> keysHeld;
  std::vector<std::string> keysDown;
  Vec2 lastPointer{0};
  Vec2 pointerDelta{0};
  bool pointerDown = false, pointerHeld = false, pointerUp = false;
  bool hasStick = false;
  Vec2 stick{0};
};

State& S() {
  static State s;
  return s;
}

Touch* FindTouch(int finger) {
  for (auto& t : S().touches)
    if (t.fingerId == finger) return &t;
  return nullptr;
}

}  // namespace

bool Input::PointerDown() { return S().pointerDown; }
bool Input::PointerHeld() { return S().pointerHeld; }
bool Input::PointerUp() { return S().pointerUp; }
Vec2 Input::PointerPosition() { return S().lastPointer; }
Vec2 Input::PointerDelta() { return S().pointerDelta; }
int Input::TouchCount() { return static_cast<int>(S().touches.size()); }
// at() throws std::out_of_range for a bad index; a negative one turns into a huge size_t and
// throws too.
const Touch& Input::GetTouch(int index) { return S().touches.at(static_cast<size_t>(index)); }
const std::vector<Touch>& Input::Touches() { return S().touches; }

bool Input::KeyDown(std::string_view key) {
  auto& d = S().keysDown;
  return std::find(d.begin(), d.end(), key) != d.end();
}
bool Input::KeyHeld(std::string_view key) {
  auto& h = S().keysHeld;
  return std::find(h.begin(), h.end(), key) != h.end();
}
const std::vector<std::string>& Input::KeysDownThisFrame() { return S().keysDown; }

void Input::FeedPointer(int fingerId, Vec2 position, TouchPhase phase) {
  S().pendingPointer.push_back({fingerId, position, phase});
}
void Input::FeedKey(const std::string& key, bool down) { S().pendingKeys.push_back({key, down}); }
void Input::SetScriptedStick(Vec2 direction) {
  float length = glm::length(direction);
  // (3, 4) becomes (0.6, 0.8), while a shorter direction is kept, so (0, 0) is not divided by its
  // zero length.
  S().stick = length > 1.f ? direction / length : direction;
  S().hasStick = true;
}
void Input::ClearScriptedStick() {
  S().stick = Vec2(0);
  S().hasStick = false;
}
bool Input::HasScriptedStick() { return S().hasStick; }
Vec2 Input::ScriptedStick() { return S().stick; }

void Input::BeginFrame() {
  State& s = S();
  // Touches that ended last frame are gone; the rest are stationary until an event moves them.
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                 [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                  s.touches.end());
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0);
  }
  s.pointerDown = s.pointerUp = false;
  Vec2 before = s.lastPointer;
  for (const PointerEvent& e : s.pendingPointer) {
    // Looked up anew for each event, because the push_back below may move the touches in memory.
    Touch* t = FindTouch(e.finger);
    if (e.phase == TouchPhase::Began) {
      if (!t) {
        s.touches.push_back({e.finger, e.position, Vec2(0), TouchPhase::Began});
      } else {
        t->position = e.position;
        t->phase = TouchPhase::Began;
      }
      if (e.finger == 0) s.pointerDown = s.pointerHeld = true;
    } else if (t) {
      // Moves within a frame add up: x going from 10 to 14 to 20 gives 4 + 6 = 10.
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      if (e.phase == TouchPhase::Moved) {
        // A touch that began this frame stays Began when it also moves, or readers would miss its
        // start.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      } else {
        // A finger 0 tap within one frame reads Ended, with pointerDown and pointerUp both true
        // and pointerHeld false.
        t->phase = e.phase;
        if (e.finger == 0) {
          s.pointerUp = true;
          s.pointerHeld = false;
        }
      }
    }
    // Also runs without a touch, so the pointer follows moves made with nothing pressed.
    if (e.finger == 0) s.lastPointer = e.position;
  }
  s.pointerDelta = s.lastPointer - before;
  s.pendingPointer.clear();

  s.keysDown.clear();
  for (const KeyEvent& k : s.pendingKeys) {
    auto it = std::find(s.keysHeld.begin(), s.keysHeld.end(), k.key);
    if (k.down) {
      // A repeated press of a held key is dropped, so auto-repeat gives no second KeyDown.
      if (it == s.keysHeld.end()) {
        s.keysHeld.push_back(k.key);
        s.keysDown.push_back(k.key);
      }
    } else if (it != s.keysHeld.end()) {
      // keysDown keeps the name, so a press and release within one frame still reads as KeyDown.
      s.keysHeld.erase(it);
    }
  }
  s.pendingKeys.clear();
}

void Input::Reset() { S() = State{}; }

}  // namespace engine
