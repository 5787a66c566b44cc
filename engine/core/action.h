// Delegates. A Callback binds either a member function to an object (compares equal to another binding
// of the same method on the same object, so removing what was added removes exactly that) or a free
// callable (compares equal only to itself: keep the returned id, or the Callback, to remove it).
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Callback {
 public:
  Callback() = default;

  // A member function bound to `object`; equal to every other binding of the same pair.
  template <class C>
  Callback(C* object, void (C::*method)(Args...)) : fn_([object, method](Args... a) { (object->*method)(a...); }) {
    target_ = object;
    static_assert(sizeof(method) <= sizeof(methodKey_));
    std::memcpy(methodKey_, &method, sizeof(method));
    methodSize_ = sizeof(method);
  }
  template <class C>
  Callback(C* object, void (C::*method)(Args...) const) : fn_([object, method](Args... a) { (object->*method)(a...); }) {
    target_ = object;
    std::memcpy(methodKey_, &method, sizeof(method));
    methodSize_ = sizeof(method);
  }

  // Any callable; it gets a unique identity.
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, Callback> && std::is_invocable_v<F&, Args...>) Callback(F&& f)
      : fn_(std::forward<F>(f)), unique_(std::make_shared<char>()) {}

  void operator()(Args... args) const {
    if (fn_) fn_(args...);
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }

  bool operator==(const Callback& o) const {
    if (unique_ || o.unique_) return unique_ == o.unique_;
    return target_ == o.target_ && methodSize_ == o.methodSize_ && std::memcmp(methodKey_, o.methodKey_, methodSize_) == 0;
  }

  const void* Target() const { return target_; }

 private:
  std::function<void(Args...)> fn_;
  const void* target_ = nullptr;
  alignas(void*) unsigned char methodKey_[2 * sizeof(void*)] = {};
  size_t methodSize_ = 0;
  std::shared_ptr<char> unique_;  // identity of a free callable
};

// An ordered list of callbacks. Invoke walks a copy, so adding or removing inside a callback takes
// effect from the next invocation.
template <class... Args>
class Action {
 public:
  using Fn = Callback<Args...>;

  void Add(Fn fn) { list_.push_back(std::move(fn)); }
  // Removes the last added entry equal to `fn`; false if there was none.
  bool Remove(const Fn& fn) {
    for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
      if (*it == fn) {
        list_.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  void Clear() { list_.clear(); }
  bool HasSubscribers() const { return !list_.empty(); }
  size_t Count() const { return list_.size(); }

  void Invoke(Args... args) const {
    if (list_.empty()) return;
    auto copy = list_;
    for (auto& f : copy) f(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

  Action& operator+=(Fn fn) {
    Add(std::move(fn));
    return *this;
  }
  Action& operator-=(const Fn& fn) {
    Remove(fn);
    return *this;
  }

 private:
  std::vector<Fn> list_;
};

// An Action that only its owner may raise; others subscribe and unsubscribe.
template <class Owner, class... Args>
class Event {
 public:
  void Subscribe(Callback<Args...> fn) { action_.Add(std::move(fn)); }
  bool Unsubscribe(const Callback<Args...>& fn) { return action_.Remove(fn); }
  bool HasSubscribers() const { return action_.HasSubscribers(); }

 private:
  friend Owner;
  void Raise(Args... args) const { action_.Invoke(args...); }
  void Clear() { action_.Clear(); }
  Action<Args...> action_;
};

}  // namespace engine
