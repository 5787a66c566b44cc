// Button: a click target. Clicks run, in order, the content's call list (a component and the name of
// one of its registered methods: ENGINE_REGISTER_COMPONENT(T).Method("Name", &T::Name)) and then the
// listeners added in code. A button that is not interactable (or under a canvas group that is not)
// still blocks touches but does nothing. Its target graphic is tinted for the pressed and disabled
// states.
// Content: {"type": "Button", "onClick": [{"target": "#Canvas/Shop:ExitShopClick", "method": "OnClick"}]}
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_events.h"

#include <string>
#include <vector>

namespace engine {

class Graphic;

// One entry of a click list: a registered method of a component.
struct ButtonCall {
  Ref<Component> target;
  std::string method;
  void Visit(FieldVisitor& v);
};

// The click event: the content's calls, then code listeners.
class ButtonClickedEvent {
 public:
  void AddListener(Callback<> fn) { listeners_.Add(std::move(fn)); }
  bool RemoveListener(const Callback<>& fn) { return listeners_.Remove(fn); }
  void RemoveAllListeners() { listeners_.Clear(); }
  size_t ListenerCount() const { return listeners_.Count(); }

  std::vector<ButtonCall>& Calls() { return calls_; }
  const std::vector<ButtonCall>& Calls() const { return calls_; }
  void AddCall(Component* target, std::string method) { calls_.push_back({Ref<Component>(target), std::move(method)}); }

  // Runs the calls (a missing target or method is logged against `context` and skipped), then the
  // listeners.
  void Invoke(const Object* context) const;

  void VisitAs(FieldVisitor& v, std::string_view name);

 private:
  std::vector<ButtonCall> calls_;
  Action<> listeners_;
};

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  void Visit(FieldVisitor& v) override;  // interactable, targetGraphic, normalColor, pressedColor,
                                         // disabledColor, onClick
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  ButtonClickedEvent onClick;

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  // Interactable, active, enabled and not under a canvas group that forbids it.
  bool IsInteractable() const;
  // Clicks it as a tap would (the scenario runner's "press"); false when it is not interactable.
  bool Press();

  Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* g);

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  void ApplyTint();
  // Logs each call whose target or method is missing (content mistakes show at load, not at a tap).
  void CheckCalls() const;

  bool interactable_ = true;
  Ref<Graphic> targetGraphic_;  // defaults to the graphic on the same object
  Color normalColor_{1, 1, 1, 1};
  Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
  bool pressed_ = false;
};

}  // namespace engine
