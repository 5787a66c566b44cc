// The menu manager's lookups in the shape `Try...(manager, ..., out)`: the manager argument only
// selects the call shape; every lookup goes to the scene's GUIManager.
#pragma once

#include "game/menus/gui_manager.h"

namespace Menus {

class GUIExtentions {
 public:
  // True when a menu of that name exists.
  static bool TryGetUI(GUIManager* instance, std::string_view byName, IUIMenu*& result) {
    result = GUIManager::GetUI(byName);
    return result != nullptr;
  }
  // True when the menu of that name exists and is a T.
  template <class T>
  static bool TryGetUI(GUIManager* instance, std::string_view byName, T*& result) {
    result = GUIManager::GetUI<T>(byName);
    return result != nullptr;
  }
  // True when a menu of exactly class T exists.
  template <class T>
  static bool TryGetByType(GUIManager* instance, T*& menu) {
    menu = GUIManager::GetUI<T>();
    return menu != nullptr;
  }
};

}  // namespace Menus
