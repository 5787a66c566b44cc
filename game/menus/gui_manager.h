// GUIManager: the scene's one menu manager. It knows every menu by name and by exact class, opens and
// closes them (calling their hooks), keeps at most one selected menu with a stack of the menus
// selected before it, can bring the selected menu to the front of its siblings, and tells subscribers
// when a menu was opened, closed or selected. When a game ends (EventManager::OnEndGame, heard from
// its first frame at priority 0) it opens EndGameWinMenu or EndGameLoseMenu without selecting it.
//
//   Menus::GUIManager::Open<EndGameWinMenu>(false);
//   Menus::GUIManager::Close<StartGameMenu>();
//
// Every static operation works on Instance() (the first call binds it and builds the caches). Menus
// are known from the pre-baked list (prebakeCashedListUI, set in content) or register themselves when
// created (UIMenu::IsConst false). The manager keeps Refs: a destroyed menu reads as none.
#pragma once

#include "engine/core/action.h"
#include "engine/core/object.h"
#include "game/core/end_game_status.h"
#include "game/core/singleton.h"
#include "game/menus/menu_interfaces.h"

#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Menus {

class GUIManager : public ::Singleton<GUIManager> {
 public:
  using MenuCallback = engine::Callback<IUIMenu*>;
  using MenuEvent = engine::Event<GUIManager, IUIMenu*>;

  // Menus known from the start (content); self-registering menus are appended. Entries that are none
  // or are not menus are skipped.
  std::vector<engine::Ref<engine::Object>> prebakeCashedListUI;

  void Visit(engine::FieldVisitor& v) override;
  // Builds the caches from prebakeCashedListUI. Runs once, when the singleton is bound.
  void AwakeSingletone() override;
  void OnFirstFrame() override;  // listens to EventManager::OnEndGame, priority 0
  void OnDestroy() override;

  // Notifications. Raised after a menu was opened / closed, and after the selection changed (with the
  // new selection, possibly none).
  static MenuEvent& OnOpenMenuHandler();
  static MenuEvent& OnCloseMenuHandler();
  static MenuEvent& OnSelectMenuHandler();

  // Queries; none when nothing matches.
  static IUIMenu* GetUI(std::string_view byName);
  template <class T>
  static T* GetUI(std::string_view byName) {
    return dynamic_cast<T*>(GetUI(byName));
  }
  // The menu registered under exactly class T (a menu of a class derived from T is not found).
  template <class T>
  static T* GetUI() {
    return dynamic_cast<T*>(GetByType(typeid(T)));
  }
  static IUIMenu* Selected();
  template <class T>
  static T* Selected() {
    return dynamic_cast<T*>(Selected());
  }

  // Whether a menu that becomes selected moves to the last place among its siblings (drawn on top).
  static bool OverlayedSelectedUI();
  static void SetOverlayedSelectedUI(bool value);  // true brings the current selection to the front now

  // Opens a closed menu (an open one or none: nothing happens), then selects it when asked.
  static void Open(IUIMenu* menu, bool select);
  static void Open(std::string_view byName, bool select) { Open(GetUI(byName), select); }
  template <class T>
  static void Open(bool select) {
    Open(GetUI<T>(), select);
  }
  // Closes an open menu; false when it was none or closed already. Closing the selected menu gives the
  // selection back to the one selected before it.
  static bool Close(IUIMenu* menu);
  static bool Close(std::string_view byName) { return Close(GetUI(byName)); }
  template <class T>
  static bool Close() {
    return Close(GetUI<T>());
  }
  // Makes an open menu the selection (none clears it). The selected or a closed menu: nothing happens.
  static void Select(IUIMenu* menu);
  static void Select(std::string_view byName) { Select(GetUI(byName)); }

  // Adds a menu that was not pre-baked; a menu already in the list is left alone.
  template <class T>
  void RegisterSelf(T* newMenu) {
    RegisterMenu(newMenu);
  }
  // Pops the focus stack; none when it is empty.
  IUIMenu* Dequeue();

  int QuenePivot() const { return quenePivot; }  // entries on the focus stack
  size_t QueneCapacity() const { return selectQuene.size(); }

 private:
  struct MenuRef {
    engine::Ref<engine::Component> component;
    IUIMenu* menu = nullptr;
    MenuRef() = default;
    explicit MenuRef(IUIMenu* m);
    IUIMenu* Get() const { return component.IsAlive() ? menu : nullptr; }
  };

  static IUIMenu* GetByType(std::type_index type);
  void OnEndGame(EndGameStatus status);
  void RegisterMenu(IUIMenu* menu);
  void Enqueue(IUIMenu* menu);
  void BringToFront(IUIMenu& menu);

  MenuRef selectedUI;
  bool overlayedSelectedUI = true;
  std::unordered_map<std::string, MenuRef> cashedUIList;
  std::unordered_map<std::type_index, MenuRef> cashedUIListTyped;
  std::vector<MenuRef> selectQuene;
  int quenePivot = 0;
  MenuEvent onOpenMenuHandler, onCloseMenuHandler, onSelectMenuHandler;
};

}  // namespace Menus
