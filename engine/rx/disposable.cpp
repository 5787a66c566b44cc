/*
 * Ties running work to whatever should end it. AddTo on a component goes through its object to
 * ObjectBindings, and a target that is already gone ends the work at once. In a composite, Clear,
 * Dispose, move assignment and destruction all go through EndAll and differ in the reason they
 * pass, which decides whether final steps run.
 */
#include "engine/rx/disposable.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/rx/object_bindings.h"

#include <algorithm>

namespace engine {

const Disposable& Disposable::AddTo(const GameObject* object) const {
  if (!IsAlive(object)) {
    Dispose();  // the object is already gone: so is the work bound to it
    return *this;
  }
  ObjectBindings::Bind(*object, *this, ObjectBindings::Until::Destroyed, EndReason::Disposed);
  return *this;
}

const Disposable& Disposable::AddTo(const Component* component) const {
  if (!IsAlive(component) || !component->HasGameObject()) {
    Dispose();
    return *this;
  }
  return AddTo(&component->gameObject());
}

const Disposable& Disposable::AddTo(CompositeDisposable& composite) const {
  composite.Add(*this);
  return *this;
}

CompositeDisposable::CompositeDisposable(CompositeDisposable&& other) noexcept
    : items_(std::move(other.items_)), disposed_(other.disposed_) {
  other.items_.clear();
  other.disposed_ = false;
}

CompositeDisposable& CompositeDisposable::operator=(CompositeDisposable&& other) noexcept {
  if (this != &other) {
    // Overwriting the list would only drop the handles and leave their work running, so it is
    // ended first.
    EndAll(EndReason::Quiet);
    items_ = std::move(other.items_);
    disposed_ = other.disposed_;
    other.items_.clear();
    other.disposed_ = false;
  }
  return *this;
}

CompositeDisposable::~CompositeDisposable() { EndAll(EndReason::Quiet); }

void CompositeDisposable::Add(Disposable d) {
  if (d.IsEmpty()) return;
  if (disposed_) {
    Log::Warning("A handle was added to a disposed CompositeDisposable and was disposed at once (use Clear to keep it open)");
    d.Dispose();
    return;
  }
  // Components add a timer per action for their whole life; forget the ones that have ended.
  if (items_.size() >= 16 && items_.size() == items_.capacity()) {
    // Sweeps only when the next push would reallocate: with 16 of 16 used and 10 ended, 6 stay and
    // the push needs no growth.
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Disposable& x) { return !x.IsActive(); }), items_.end());
  }
  items_.push_back(d);
}

void CompositeDisposable::Clear() { EndAll(EndReason::Disposed); }

void CompositeDisposable::Dispose() {
  // Set before ending anything, so a handle that a final step adds here is disposed at once
  // instead of kept.
  disposed_ = true;
  EndAll(EndReason::Disposed);
}

size_t CompositeDisposable::Count() const {
  // Ended handles stay listed until a sweep, so items_.size() could be too high.
  return static_cast<size_t>(std::count_if(items_.begin(), items_.end(), [](const Disposable& d) { return d.IsActive(); }));
}

void CompositeDisposable::EndAll(EndReason reason) {
  // Final steps may add to this composite again; they land in the fresh list.
  std::vector<Disposable> doomed = std::move(items_);
  items_.clear();
  for (auto& d : doomed) d.End(reason);
}

}  // namespace engine
