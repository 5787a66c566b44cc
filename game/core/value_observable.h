// ValueObservable<T>: one value and the callbacks that want to hear of every write. A callback is told
// only that the value was written (also when it did not change) and reads Value() itself.
// Dumps and the inspector show it as its value.
#pragma once

#include "engine/core/action.h"
#include "engine/core/field_visitor.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

// Types the field visitor can show as a plain value.
template <class T>
concept PlainFieldValue = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, engine::Vec2> || std::is_same_v<T, engine::Vec3> || std::is_same_v<T, engine::Vec4> ||
    std::is_same_v<T, engine::Quat> || std::is_same_v<T, engine::Color> || std::is_same_v<T, engine::Gradient> ||
    std::is_same_v<T, engine::AnimationCurve> || std::is_same_v<T, engine::LayerMask> || engine::Visitable<T>;

template <class T>
class ValueObservable {
 public:
  using Callback = engine::Callback<>;

  ValueObservable() = default;
  explicit ValueObservable(T initial) : _value(std::move(initial)) {}  // notifies nobody

  const T& Value() const { return _value; }
  // Stores the value, then calls every callback once, in subscription order.
  void SetValue(T value) {
    _value = std::move(value);
    observers.Invoke();
  }

  // Appends a callback (duplicates are kept: subscribed twice, called twice). Does not call it.
  void Subscribe(Callback onChange) { observers.Add(std::move(onChange)); }
  // Removes the last added entry equal to `onChange`; nothing when there is none.
  void UnSubscribe(const Callback& onChange) { observers.Remove(onChange); }
  // Removes every callback; the value stays.
  void Reset() { observers.Clear(); }
  size_t SubscriberCount() const { return observers.Count(); }

  // Field-visitor hook: shows the value; a loading visitor sets it without notifying (as creation does).
  void VisitAs(engine::FieldVisitor& v, std::string_view name) {
    if constexpr (PlainFieldValue<T>) {
      T copy = _value;
      v.Field(name, copy);
      if (v.IsLoading()) _value = std::move(copy);
    } else {
      v.Opaque(name, this, typeid(ValueObservable<T>));
    }
  }

 private:
  engine::Action<> observers;
  T _value{};
};
