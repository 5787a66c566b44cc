// ConsoleButtonController: switches the in-game log console on in debug builds of the settings. Before
// its first frame, when the game manager's DataInstaller has DebugMode set, it activates the console's
// object and enables the console component; otherwise the console stays as the scene placed it.
// `_console` is the console component itself (any component type: the switch only activates it).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

class ConsoleButtonController : public engine::Component {
 public:
  void Visit(engine::FieldVisitor& v) override;  // _console
  void OnFirstFrame() override;

  engine::Component* Console() const { return _console.Get(); }
  void SetConsole(engine::Component* console) { _console = console; }

 private:
  engine::Ref<engine::Component> _console;
};
