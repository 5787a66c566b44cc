// PriorityEvent<> and PriorityEvent<T>: events whose subscribers run highest priority first; among
// equal priorities, in the order they subscribed. Duplicates are allowed.
//
// Raising walks the live list by position, without a copy: a callback that unsubscribes itself makes
// the one behind it move up and miss this raising; a subscriber added during a raising with a priority
// not above the running one is called in the same raising. One added ahead of the running one waits
// for the next raising, and the walk keeps its place: nobody is called twice in one raising.
//
// Fields of exactly these types (not GlobalEvent) in a component's Visit are disposed by
// EventableComponent when the component is destroyed.
#pragma once

#include "engine/core/action.h"
#include "engine/core/field_visitor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace event_types {
// The exact PriorityEvent instantiations, with a way to dispose one through a pointer to the field.
// Each instantiation enters itself here when its first event is constructed.
using Disposer = void (*)(void* event);
bool Register(const std::type_info& type, Disposer dispose);
Disposer Find(const std::type_info& type);  // nullptr unless `type` is exactly a PriorityEvent<...>
}  // namespace event_types

template <class... Args>
class PriorityEvent {
  static_assert(sizeof...(Args) <= 1, "PriorityEvent carries no argument or one");

 public:
  using Callback = engine::Callback<Args...>;
  static constexpr bool kOpaqueField = true;  // reaches visitors through FieldVisitor::Opaque

  PriorityEvent() { (void)kRegistered; }
  virtual ~PriorityEvent() = default;
  PriorityEvent(const PriorityEvent&) = delete;  // subscribers belong to one event
  PriorityEvent& operator=(const PriorityEvent&) = delete;

  // Removes every subscriber; the event stays usable.
  virtual void Dispose() { subscribersList.clear(); }
  // Calls the subscribers in list order, each with the same arguments.
  virtual void Invoke(Args... args) {
    size_t position = 0;
    walks_.push_back(&position);
    for (; position < subscribersList.size(); ++position) {
      // Hold the callback: it may unsubscribe itself or subscribe others, moving the list's storage.
      std::shared_ptr<const Callback> keep = subscribersList[position].callback;
      (*keep)(args...);
    }
    walks_.pop_back();
  }

  // Inserts in front of the first subscriber with a strictly lower priority, else at the end.
  void Subscribe(Callback callback, int32_t priority = 0) {
    auto it = subscribersList.begin();
    while (it != subscribersList.end() && it->priority >= priority) ++it;
    const size_t at = static_cast<size_t>(it - subscribersList.begin());
    subscribersList.insert(it, Entry{std::make_shared<const Callback>(std::move(callback)), priority});
    // Inserted at or before a running walk's position: that walk's entries moved one place back.
    for (size_t* position : walks_)
      if (at <= *position) ++*position;
  }
  // Removes every entry equal to `callback` (same method on the same object), whatever its priority.
  void Unsubscribe(const Callback& callback) {
    std::erase_if(subscribersList, [&](const Entry& e) { return *e.callback == callback; });
  }

  size_t SubscriberCount() const { return subscribersList.size(); }
  bool HasSubscribers() const { return !subscribersList.empty(); }

 private:
  struct Entry {
    std::shared_ptr<const Callback> callback;
    int32_t priority = 0;
  };

  static inline const bool kRegistered = event_types::Register(
      typeid(PriorityEvent), [](void* event) { static_cast<PriorityEvent*>(event)->Dispose(); });

  std::vector<Entry> subscribersList;  // highest priority first; equal priorities in subscription order
  std::string ownerClassName;          // part of the event's record; nothing in the game sets or reads it
  std::vector<size_t*> walks_;         // positions of the raisings in progress (nested raisings stack up)
};
