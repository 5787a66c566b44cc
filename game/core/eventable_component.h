// EventableComponent: a component base that empties the events it owns when it is destroyed, so that
// no subscriber outlives the component whose event it listened to.
//
// The events are the fields listed in the concrete class's Visit whose declared type is exactly
// PriorityEvent<> or PriorityEvent<T> (GlobalEvent fields, nested records and lists are not kept).
// They are gathered when the component is created and disposed at its destruction in declaration
// order. Subclasses put their own set-up into AwakeEventable and tear-down into OnDestroyEventable.
#pragma once

#include "engine/core/component.h"
#include "game/core/priority_event.h"

#include <string>
#include <vector>

class EventableComponent : public engine::Component {
 public:
  struct EventField {
    std::string name;
    void* event = nullptr;
    event_types::Disposer dispose = nullptr;
  };

  void OnCreate() final;
  void OnDestroy() final;

  // The gathered events, in declaration order (empty before creation).
  const std::vector<EventField>& Events() const { return events; }

 protected:
  virtual void AwakeEventable() {}
  virtual void OnDestroyEventable() {}

 private:
  std::vector<EventField> events;
};
