/*
 * Looks menus up in two caches, one by name and one by runtime class, and moves them through
 * opening, focus and closing. AwakeSingletone fills the caches from the content list, and
 * RegisterMenu adds later arrivals to both. Open and Close switch the menu first, then call its
 * hook, then raise the event, so listeners see the finished state. Select pushes the outgoing
 * selection on a stack, which Close pops through Dequeue. Menus are held as MenuRef and read
 * through Get(), which gives nullptr once the component is gone.
 */
#include "game/menus/gui_manager.h"

#include "engine/core/application.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/core/event_manager.h"
#include "game/menus/end_game_lose_menu.h"
#include "game/menus/end_game_win_menu.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(Menus::GUIManager);

namespace Menus {

namespace {
// The events when there is no manager: the lookup has logged why; subscribing goes nowhere.
GUIManager::MenuEvent& Orphan() {
  // Static, so the reference handed out stays valid after the call; the three handler getters
  // share this one event.
  static GUIManager::MenuEvent event;
  return event;
}
}  // namespace

// The component is kept beside the interface pointer because Get() asks it for liveness before
// handing the pointer out. For none both parts are null.
GUIManager::MenuRef::MenuRef(IUIMenu* m) : component(m ? &m->MenuComponent() : nullptr), menu(m) {}

void GUIManager::Visit(engine::FieldVisitor& v) {
  Singleton::Visit(v);
  v.Field("overlayedSelectedUI", overlayedSelectedUI);
  v.Field("prebakeCashedListUI", prebakeCashedListUI);
}

void GUIManager::AwakeSingletone() {
  const size_t count = prebakeCashedListUI.size();
  cashedUIList.clear();
  cashedUIListTyped.clear();
  cashedUIList.reserve(count);
  cashedUIListTyped.reserve(count);
  // The vector's size is capacity, not depth: six list entries give six empty slots while
  // quenePivot stays 0.
  selectQuene.assign(count, MenuRef());
  quenePivot = 0;
  for (const engine::Ref<engine::Object>& entry : prebakeCashedListUI) {
    // The cast gives nullptr both for an entry that is none and for an object that is no menu.
    auto* menu = dynamic_cast<IUIMenu*>(entry.Get());
    if (!menu) continue;
    // With menus named A, B, A, C in the list, the first A and B are cached; the second A ends the
    // build, so C is found neither by name nor by class.
    if (!cashedUIList.try_emplace(menu->Name(), MenuRef(menu)).second) {
      engine::Log::Error(
          fmt::format("GUIManager: two menus are named \"{}\"; menus after it in the list are not known", menu->Name()),
          &menu->MenuComponent());
      return;
    }
    // The first menu of a class wins the lookup by class; later ones are reachable by name only.
    cashedUIListTyped.try_emplace(std::type_index(typeid(*menu)), MenuRef(menu));
  }
}

void GUIManager::OnFirstFrame() {
  EventManager::OnEndGame().Subscribe(GlobalEvent<EndGameStatus>::Callback(this, &GUIManager::OnEndGame), 0);
}

void GUIManager::OnDestroy() {
  // The callback is built again from the same object and method, so it must keep matching the pair
  // subscribed in OnFirstFrame.
  EventManager::OnEndGame().Unsubscribe(GlobalEvent<EndGameStatus>::Callback(this, &GUIManager::OnEndGame));
}

// A class missing from the cache makes GetUI return nullptr, and Open then does nothing. Passing
// false leaves the selection and the focus stack as they were.
void GUIManager::OnEndGame(EndGameStatus status) {
  if (status.win) Open<EndGameWinMenu>(false);
  else Open<EndGameLoseMenu>(false);
}

void GUIManager::RegisterMenu(IUIMenu* menu) {
  if (!menu) return;
  engine::Ref<engine::Object> ref(&menu->MenuComponent());
  // A menu from the content list stops here, so it is not reported as a duplicate of its own cache
  // entry.
  if (std::find(prebakeCashedListUI.begin(), prebakeCashedListUI.end(), ref) != prebakeCashedListUI.end()) return;
  prebakeCashedListUI.push_back(ref);
  // In the editor only the list changes; the caches serve the running game.
  if (engine::Application::IsEditor()) return;
  if (!cashedUIList.try_emplace(menu->Name(), MenuRef(menu)).second) {
    engine::Log::Error(
        fmt::format("GUIManager: a menu named \"{}\" is registered already; this one is known to nobody", menu->Name()),
        &menu->MenuComponent());
    return;
  }
  if (!cashedUIListTyped.try_emplace(std::type_index(typeid(*menu)), MenuRef(menu)).second) {
    engine::Log::Error(fmt::format("GUIManager: a menu of class {} is registered already; \"{}\" is found by name only",
                                   DemangledTypeName(typeid(*menu)), menu->Name()),
                       &menu->MenuComponent());
    return;
  }
  // Reached only when both caches took the menu. Doubling an empty stack leaves it empty; Enqueue
  // then makes the first four slots.
  selectQuene.resize(selectQuene.size() * 2);
}

// ---- notifications -------------------------------------------------------------------------------

GUIManager::MenuEvent& GUIManager::OnOpenMenuHandler() {
  GUIManager* m = Instance();
  return m ? m->onOpenMenuHandler : Orphan();
}

GUIManager::MenuEvent& GUIManager::OnCloseMenuHandler() {
  GUIManager* m = Instance();
  return m ? m->onCloseMenuHandler : Orphan();
}

GUIManager::MenuEvent& GUIManager::OnSelectMenuHandler() {
  GUIManager* m = Instance();
  return m ? m->onSelectMenuHandler : Orphan();
}

// ---- queries -------------------------------------------------------------------------------------

IUIMenu* GUIManager::GetUI(std::string_view byName) {
  GUIManager* m = Instance();
  if (!m) return nullptr;
  auto it = m->cashedUIList.find(std::string(byName));
  return it == m->cashedUIList.end() ? nullptr : it->second.Get();
}

// The key is the menu's most derived class, stored from typeid(*menu), so asking for a base class
// misses it.
IUIMenu* GUIManager::GetByType(std::type_index type) {
  GUIManager* m = Instance();
  if (!m) return nullptr;
  auto it = m->cashedUIListTyped.find(type);
  return it == m->cashedUIListTyped.end() ? nullptr : it->second.Get();
}

IUIMenu* GUIManager::Selected() {
  GUIManager* m = Instance();
  return m ? m->selectedUI.Get() : nullptr;
}

bool GUIManager::OverlayedSelectedUI() {
  GUIManager* m = Instance();
  return m && m->overlayedSelectedUI;
}

void GUIManager::SetOverlayedSelectedUI(bool value) {
  GUIManager* m = Instance();
  if (!m) return;
  m->overlayedSelectedUI = value;
  // Switching to false leaves the sibling order as it is.
  if (IUIMenu* selected = m->selectedUI.Get(); value && selected) m->BringToFront(*selected);
}

// ---- commands ------------------------------------------------------------------------------------

void GUIManager::Open(IUIMenu* menu, bool select) {
  // An open menu returns here even when select is true; to focus one that is already open, call
  // Select.
  if (!menu || menu->IsActive()) return;
  GUIManager* m = Instance();
  if (!m) return;
  if (auto* custom = dynamic_cast<ICustomManageMenuProvider*>(menu)) custom->ProvideOpen();
  else menu->MenuComponent().gameObject().SetActive(true);
  if (auto* events = dynamic_cast<IEventUIMenu*>(menu)) events->OnOpen();
  m->onOpenMenuHandler.Raise(menu);
  // Must follow the activation, since Select ignores a menu that is not active.
  if (select) Select(menu);
}

bool GUIManager::Close(IUIMenu* menu) {
  if (!menu || !menu->IsActive()) return false;
  GUIManager* m = Instance();
  if (!m) return false;
  if (auto* custom = dynamic_cast<ICustomManageMenuProvider*>(menu)) custom->ProvideClose();
  else menu->MenuComponent().gameObject().SetActive(false);
  // Read before OnClosed, so the comparison below uses the selection as it stood before that hook
  // ran.
  IUIMenu* selected = m->selectedUI.Get();
  if (auto* events = dynamic_cast<IEventUIMenu*>(menu)) {
    events->OnClosed();
    if (menu == selected) Select(m->Dequeue());
  }
  // Raised after any change of selection above, so a listener that asks for Selected() gets the
  // result of it.
  m->onCloseMenuHandler.Raise(menu);
  return true;
}

void GUIManager::Select(IUIMenu* menu) {
  GUIManager* m = Instance();
  if (!m) return;
  IUIMenu* current = m->selectedUI.Get();
  // None passes this test on purpose: it goes on to clear the selection.
  if (menu && (menu == current || !menu->IsActive())) return;
  // A destroyed selection reads as nullptr, the cast keeps it so, and no hook is called on it.
  if (auto* events = dynamic_cast<IEventUIMenu*>(current)) events->OnFocused(false);
  if (menu) {
    m->Enqueue(current);  // also none: closing this menu then clears the selection
    // Starting with nothing selected, selecting A and then B leaves none and A on the stack, with
    // quenePivot at 2.
    m->selectedUI = MenuRef(menu);
    if (m->overlayedSelectedUI) m->BringToFront(*menu);
  } else {
    m->selectedUI = MenuRef();
  }
  // The old menu has lost focus and selectedUI is already set, so the hook sees the new state.
  if (auto* events = dynamic_cast<IEventUIMenu*>(menu)) events->OnFocused(true);
  m->onSelectMenuHandler.Raise(menu);
}

// ---- focus stack ---------------------------------------------------------------------------------

void GUIManager::Enqueue(IUIMenu* menu) {
  // A full stack grows: dropping the oldest entry would lose a focus the player can still return to.
  if (quenePivot >= static_cast<int>(selectQuene.size())) selectQuene.resize(std::max<size_t>(4, selectQuene.size() * 2));
  // quenePivot is the next free slot. With three slots all used, the vector grows to six, the menu
  // goes into slot 3 and the pivot becomes 4.
  selectQuene[static_cast<size_t>(quenePivot)] = MenuRef(menu);
  ++quenePivot;
}

// nullptr can mean an empty stack, a stored none or a menu destroyed since it was pushed; only
// QuenePivot() before the call tells an empty stack from the rest.
IUIMenu* GUIManager::Dequeue() {
  if (quenePivot <= 0) {
    quenePivot = 0;
    return nullptr;
  }
  --quenePivot;
  MenuRef entry = selectQuene[static_cast<size_t>(quenePivot)];
  // Clears the slot, so nothing above the pivot keeps a Ref to an old menu.
  selectQuene[static_cast<size_t>(quenePivot)] = MenuRef();
  return entry.Get();
}

void GUIManager::BringToFront(IUIMenu& menu) { menu.MenuComponent().transform().SetAsLastSibling(); }

}  // namespace Menus
