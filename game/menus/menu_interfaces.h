// The shapes a menu can take for the menu manager.
//   IUIMenu                      what the manager asks of every menu
//   IEventUIMenu                 a menu that hears its own opening, closing and focus changes
//   ICustomManageMenuProvider    a menu that shows and hides itself (else its object is (de)activated)
// A menu is an engine component; the manager keeps Refs to it, so a destroyed menu reads as none.
#pragma once

#include <string>

namespace engine {
class Component;
class RectTransform;
}  // namespace engine

namespace Menus {

class IUIMenu {
 public:
  virtual ~IUIMenu() = default;
  virtual const std::string& Name() const = 0;  // unique among the manager's menus
  virtual bool IsActive() const = 0;            // open; for plain menus the object's own active flag
  // The menu's rect transform (nullptr on a plain transform). Named so because Component::transform()
  // already means the plain transform.
  virtual engine::RectTransform* rectTransform() const = 0;
  // The component behind the menu: liveness, activation, sibling order.
  virtual engine::Component& MenuComponent() = 0;
};

class IEventUIMenu : public virtual IUIMenu {
 public:
  virtual void OnOpen() = 0;
  virtual void OnClosed() = 0;
  virtual void OnFocused(bool focused) = 0;
};

class ICustomManageMenuProvider : public virtual IUIMenu {
 public:
  virtual void ProvideOpen() = 0;
  virtual void ProvideClose() = 0;
};

}  // namespace Menus
