// GlobalEvent<> and GlobalEvent<T>: the game-wide events of EventManager. They behave exactly like
// PriorityEvent; being their own types keeps them out of EventableComponent's clean-up, which must not
// empty an event that outlives the component.
#pragma once

#include "game/core/priority_event.h"

template <class... Args>
class GlobalEvent : public PriorityEvent<Args...> {
 public:
  void Dispose() override { PriorityEvent<Args...>::Dispose(); }
  void Invoke(Args... args) override { PriorityEvent<Args...>::Invoke(args...); }
};
