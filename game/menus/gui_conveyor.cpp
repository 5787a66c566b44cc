/*
 * Steps through a queue of menus, driven by the menu manager's close event. StartConveyor must
 * come before AddEntry, which queues a menu and opens it at once when none is on show.
 * OnMenuClosed turns the close of the current menu into a MoveConveyor call, which opens the next
 * entry or ends the run.
 */
#include "game/menus/gui_conveyor.h"

#include "engine/core/log.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(GUIConveyor).Method("ResetConveyor", &GUIConveyor::ResetConveyor);

void GUIConveyor::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("isStarted", isStarted);
}

void GUIConveyor::OnActivate() {
  Menus::GUIManager::OnCloseMenuHandler().Subscribe({this, &GUIConveyor::OnMenuClosed});
  listening_ = true;
}

void GUIConveyor::OnDeactivate() {
  // OnCloseMenuHandler() goes through the manager's Instance(), so its existence is checked first.
  if (listening_ && Menus::GUIManager::InstanceIsNotNull())
    Menus::GUIManager::OnCloseMenuHandler().Unsubscribe({this, &GUIConveyor::OnMenuClosed});
  listening_ = false;
}

GUIConveyor::Entry GUIConveyor::MakeEntry(Menus::IUIMenu* menu) {
  Entry e;
  if (menu) {
    e.component = &menu->MenuComponent();
    e.menu = menu;
  }
  return e;
}

GUIConveyor& GUIConveyor::StartConveyor(std::function<void()> onEnd) {
  onConveyorEnd = std::move(onEnd);
  // currentMenu is kept: if a menu of an earlier run is still on show, the new entries wait until
  // it closes.
  conveyor.clear();
  isStarted = true;
  return *this;
}

GUIConveyor& GUIConveyor::AddEntry(Menus::IUIMenu* menu) {
  if (!isStarted) {
    engine::Log::Error("You tried to add menu in conveyor, but it didn't start", this);
    return *this;
  }
  conveyor.push_back(MakeEntry(menu));
  if (!currentMenu.Get()) MoveConveyor(true);
  return *this;
}

void GUIConveyor::MoveConveyor(bool closeCurrent) {
  if (!isStarted) {
    engine::Log::Error("You tried to conveyor, but it didn't start", this);
    return;
  }
  if (Menus::IUIMenu* current = currentMenu.Get(); closeCurrent && current) {
    // Closing raises the close notification, which moves the conveyor on by itself: this call then
    // takes no second entry. It does when nobody heard the close (the conveyor's object inactive).
    Menus::GUIManager::Close(current);
    if (currentMenu.Get() != current) return;
  }
  Menus::IUIMenu* next = nullptr;
  bool ended = conveyor.empty();
  if (!ended) {
    next = conveyor.front().Get();
    conveyor.pop_front();
    // An empty entry, or one whose menu was destroyed while waiting, ends the run even if others
    // are queued behind it.
    ended = next == nullptr;
  }
  if (ended) {
    // State first: the callback may start the next run.
    currentMenu = {};
    isStarted = false;
    if (onConveyorEnd) onConveyorEnd();
    return;
  }
  // Set before opening, so that a close raised from inside Open is recognised as the current
  // menu's.
  currentMenu = MakeEntry(next);
  Menus::GUIManager::Open(next, false);
}

void GUIConveyor::OnMenuClosed(Menus::IUIMenu* menu) {
  Menus::IUIMenu* current = currentMenu.Get();
  if (current && menu == current) MoveConveyor(false);
}

void GUIConveyor::ResetConveyor() {
  // The menu on show is not closed and onConveyorEnd is not called; entries still queued are
  // dropped by the next StartConveyor.
  currentMenu = {};
  isStarted = false;
}
