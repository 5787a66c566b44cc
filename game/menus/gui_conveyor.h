// GUIConveyor: shows menus one after another. Start it, add menu classes; the first is opened at once,
// and closing the menu on show (by its own button or any code) opens the next. The run ends, calling
// its callback, when the queue runs dry or reaches a class the menu manager does not know.
//
//   GUIConveyor::Instance()->StartConveyor([] { ... }).AddMenu<EndGameWinMenu>().AddMenu<ReviveMenu>();
#pragma once

#include "engine/core/action.h"
#include "game/core/singleton.h"
#include "game/menus/gui_manager.h"

#include <deque>
#include <functional>

class GUIConveyor : public Singleton<GUIConveyor> {
 public:
  void Visit(engine::FieldVisitor& v) override;  // isStarted
  void OnActivate() override;
  void OnDeactivate() override;

  GUIConveyor& StartConveyor(std::function<void()> onConveyorEnd);
  template <class T>
  GUIConveyor& AddMenu() {
    return AddEntry(Menus::GUIManager::GetUI<T>());
  }
  void MoveConveyor(bool closeCurrent);
  void ResetConveyor();

  bool IsStarted() const { return isStarted; }
  Menus::IUIMenu* CurrentMenu() const { return currentMenu.Get(); }
  size_t Queued() const { return conveyor.size(); }

 private:
  // A menu the conveyor holds: the Ref tells when its component went with its scene.
  struct Entry {
    engine::Ref<engine::Component> component;
    Menus::IUIMenu* menu = nullptr;
    Menus::IUIMenu* Get() const { return component.IsAlive() ? menu : nullptr; }
  };
  static Entry MakeEntry(Menus::IUIMenu* menu);
  GUIConveyor& AddEntry(Menus::IUIMenu* menu);
  void OnMenuClosed(Menus::IUIMenu* menu);

  std::deque<Entry> conveyor;
  Entry currentMenu;
  std::function<void()> onConveyorEnd;
  bool isStarted = false;
  bool listening_ = false;
};
