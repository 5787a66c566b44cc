// The menu manager's commands in the shape `UIExtentions::Open(menu)`.
#pragma once

#include "game/menus/gui_manager.h"

namespace Menus {

class UIExtentions {
 public:
  static void Open(IUIMenu* menu, bool select = false) { GUIManager::Open(menu, select); }
  static bool Close(IUIMenu* menu) { return GUIManager::Close(menu); }
  static void Focus(IUIMenu* menu) { GUIManager::Select(menu); }
  // The menu as a T, or none.
  template <class T>
  static T* As(IUIMenu* menu) {
    return dynamic_cast<T*>(menu);
  }
};

}  // namespace Menus
