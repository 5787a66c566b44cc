/*
 * Turns pointer events into a tint change and a run of the click list. Pointer down and up only
 * flip `pressed_` and recolour the graphic; the click goes through Press, which checks
 * IsInteractable before invoking `onClick`. Call list methods are looked up by name in the type
 * registry, once at creation to report mistakes and again at each click. Changes to
 * `interactable_` or `pressed_` made here are followed by ApplyTint, which derives the colour from
 * those two flags.
 */
#include "engine/ui/button.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

#include <fmt/format.h>

#include <typeindex>

namespace engine {

ENGINE_REGISTER_COMPONENT(Button);

namespace {
std::string PathOf(const Object* o) {
  if (auto* c = dynamic_cast<const Component*>(o); c && c->HasGameObject()) return c->gameObject().Path();
  return o ? o->DisplayName() : std::string("(none)");
}

// The registered method `name` of `target`'s own type, or null.
bool HasMethod(const Component& target, std::string_view name) {
  // typeid on a reference gives the object's runtime type, so a method registered only under a
  // base class counts as missing here.
  const TypeInfo* t = Types::Find(std::type_index(typeid(target)));
  return t && t->methods.find(name) != t->methods.end();
}
}  // namespace

void ButtonCall::Visit(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("method", method);
}

void ButtonClickedEvent::VisitAs(FieldVisitor& v, std::string_view name) { v.Field(name, calls_); }

void ButtonClickedEvent::Invoke(const Object* context) const {
  auto calls = calls_;  // a call may edit the list
  for (size_t i = 0; i < calls.size(); ++i) {
    // Resolved inside the loop, so a target destroyed by an earlier call of the same click is
    // logged and skipped, and the later calls still run.
    Component* target = calls[i].target.Get();
    if (!target) {
      Log::Error(
          fmt::format("Button {}: onClick[{}] ({}) has no target (unset or destroyed)", PathOf(context), i, calls[i].method),
          context);
      continue;
    }
    if (!Types::Call(*target, calls[i].method))
      Log::Error(fmt::format("Button {}: onClick[{}]: {} has no registered method \"{}\"", PathOf(context), i,
                             target->TypeName().empty() ? std::string("the target") : target->TypeName(), calls[i].method),
                 context);
  }
  listeners_.Invoke();
}

void Button::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("interactable", interactable_);
  v.Field("targetGraphic", targetGraphic_);
  v.Field("normalColor", normalColor_);
  v.Field("pressedColor", pressedColor_);
  v.Field("disabledColor", disabledColor_);
  v.Field("onClick", onClick);
}

// This only logs: bad entries stay in the list, and Invoke reports them again at each click.
void Button::OnCreate() { CheckCalls(); }

void Button::CheckCalls() const {
  const auto& calls = onClick.Calls();
  for (size_t i = 0; i < calls.size(); ++i) {
    Component* target = calls[i].target.Get();
    if (!target)
      Log::Error(fmt::format("Button {}: onClick[{}] ({}) has no target", gameObject().Path(), i, calls[i].method), this);
    else if (!HasMethod(*target, calls[i].method))
      Log::Error(fmt::format("Button {}: onClick[{}]: {} on {} has no registered method \"{}\"", gameObject().Path(), i,
                             target->TypeName().empty() ? std::string("the target") : target->TypeName(),
                             target->gameObject().Path(), calls[i].method),
                 this);
  }
}

void Button::OnActivate() { ApplyTint(); }

void Button::OnDeactivate() {
  // Without this, a button switched off while held would return in its pressed colour.
  pressed_ = false;
  ApplyTint();
}

Graphic* Button::TargetGraphic() const {
  if (Graphic* g = targetGraphic_.Get()) return g;
  return HasGameObject() ? gameObject().GetComponent<Graphic>() : nullptr;
}

void Button::SetTargetGraphic(Graphic* g) {
  // Must run before the reference changes, while TargetGraphic still finds the old graphic; white
  // replaces the tint this button gave it. Passing null afterwards selects the fallback graphic on
  // the same object.
  if (Graphic* old = TargetGraphic()) old->SetTint(Color(1, 1, 1, 1));
  targetGraphic_ = Ref<Graphic>(g);
  ApplyTint();
}

void Button::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable) pressed_ = false;
  ApplyTint();
}

bool Button::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

void Button::ApplyTint() {
  Graphic* g = TargetGraphic();
  if (!g) return;
  // Disabled wins over pressed. A blocking canvas group stops clicks but does not change the
  // colour, since only the button's own flag is read.
  if (!interactable_) g->SetTint(disabledColor_);
  else if (pressed_) g->SetTint(pressedColor_);
  else g->SetTint(normalColor_);
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  onClick.Invoke(this);
  return true;
}

void Button::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
  // No interactable check, so a release clears the pressed state even if the button was blocked
  // during the hold.
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

}  // namespace engine
