// Input state for one frame: the pointer (the mouse acts as one touch), touches, keys. The screen's
// size and density belong to the renderer (engine/render/screen.h).
// Devices (SDL in a window, the scenario runner headless) feed events; BeginFrame turns them into the
// frame's down / held / up state. Screen positions are pixels from the bottom-left corner.
#pragma once

#include "engine/core/math.h"

#include <string>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0};
  Vec2 deltaPosition{0};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // The primary pointer (mouse button 0 or the first touch).
  static bool PointerDown();  // went down this frame
  static bool PointerHeld();  // down now
  static bool PointerUp();    // went up this frame
  static Vec2 PointerPosition();
  static Vec2 PointerDelta();

  static int TouchCount();
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& Touches();

  // Keys by their names ("G", "Escape", "F1", "Space", "Left", "`").
  static bool KeyDown(std::string_view key);  // went down this frame
  static bool KeyHeld(std::string_view key);
  static const std::vector<std::string>& KeysDownThisFrame();

  // Feeding (devices and the scenario runner). Events queue until the next BeginFrame.
  static void FeedPointer(int fingerId, Vec2 position, TouchPhase phase);
  static void FeedKey(const std::string& key, bool down);
  // A scripted joystick direction (scenario "stick" steps), length at most 1: the on-screen joystick
  // reports it while one is set. ClearScriptedStick gives the stick back to the player.
  static void SetScriptedStick(Vec2 direction);
  static void ClearScriptedStick();
  static bool HasScriptedStick();
  static Vec2 ScriptedStick();  // (0, 0) when none is set
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine
