#include "game/core/eventable_component.h"

#include "engine/core/field_visitor.h"

namespace {

// Reads a component's field list and keeps only its own PriorityEvent fields.
class EventGatherer final : public engine::FieldVisitor {
 public:
  explicit EventGatherer(std::vector<EventableComponent::EventField>& out) : out_(out) {}

  bool IsLoading() const override { return false; }
  void Opaque(std::string_view name, void* field, const std::type_info& type) override {
    if (auto dispose = event_types::Find(type)) out_.push_back({std::string(name), field, dispose});
  }

  void Value(std::string_view, bool&) override {}
  void Value(std::string_view, int32_t&) override {}
  void Value(std::string_view, int64_t&) override {}
  void Value(std::string_view, uint32_t&) override {}
  void Value(std::string_view, float&) override {}
  void Value(std::string_view, double&) override {}
  void Value(std::string_view, std::string&) override {}
  void Value(std::string_view, engine::Vec2&) override {}
  void Value(std::string_view, engine::Vec3&) override {}
  void Value(std::string_view, engine::Vec4&) override {}
  void Value(std::string_view, engine::Quat&) override {}
  void Value(std::string_view, engine::Color&) override {}
  void Value(std::string_view, engine::Gradient&) override {}
  void Value(std::string_view, engine::AnimationCurve&) override {}
  void Value(std::string_view, engine::LayerMask&) override {}
  void Enum(std::string_view, int&, const std::vector<std::string_view>&) override {}
  void Reference(std::string_view, engine::Object*&, const engine::RefType&) override {}
  void AssetReference(std::string_view, std::shared_ptr<engine::Asset>&, const engine::AssetType&) override {}
  // Only the component's own fields count, not those of records or lists it holds.
  bool BeginRecord(std::string_view) override { return false; }
  void EndRecord() override {}
  bool BeginList(std::string_view, size_t&) override { return false; }
  void EndList() override {}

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
