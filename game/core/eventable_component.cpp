#include "game/core/eventable_component.h"

#include "engine/core/field_visitor.h"

namespace {

// Reads a component's field list and keeps only its own PriorityEvent fields.
class EventGatherer final : public engine::TypedFieldVisitor<EventGatherer> {
 public:
  explicit EventGatherer(std::vector<EventableComponent::EventField>& out) : out_(out) {}

  bool IsLoading() const override { return false; }
  void Opaque(std::string_view name, void* field, const std::type_info& type) override {
    if (auto dispose = event_types::Find(type)) out_.push_back({std::string(name), field, dispose});
  }
  template <class T>
  void Any(std::string_view, T&) {}
  // Only the component's own fields count, not those of records or lists it holds.
  bool BeginRecord(std::string_view) override { return false; }
  bool BeginList(std::string_view, size_t&) override { return false; }

 private:
  std::vector<EventableComponent::EventField>& out_;
};

}  // namespace

void EventableComponent::OnCreate() {
  events.clear();
  EventGatherer gatherer(events);
  Visit(gatherer);
  AwakeEventable();
}

void EventableComponent::OnDestroy() {
  for (const EventField& e : events) e.dispose(e.event);
  OnDestroyEventable();
}
