// Disposable: a handle to running work (a subscription, a routine, a tween) that ends it on Dispose.
// It is a handle, not an owner: dropping or overwriting it leaves the work running, copies name the
// same work, and disposing twice (or disposing an empty handle) does nothing. To end work with an
// object, bind it: TakeUntilDisable on the stream, or AddTo(object) on the handle.
//
// CompositeDisposable gathers handles and ends them together, like the composites of the common
// reactive libraries: Clear() ends what it holds and stays open; Dispose() ends what it holds and
// closes it, so that a handle added later is ended at once (with a warning, as that is rarely meant).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;
class GameObject;
class CompositeDisposable;

// Why work ends; each kind of work decides what runs then.
enum class EndReason : uint8_t {
  Disposed,   // Dispose, or the object it was added to was destroyed: final steps run
  Completed,  // its bound object became inactive: completion and final steps run
  Quiet,      // world reset or its owner died: nothing of it runs again
};

class Disposable {
 public:
  // The table a handle points into. Every kind of work supplies one static instance.
  struct Kind {
    void (*end)(uint32_t slot, uint32_t generation, EndReason reason);
    bool (*active)(uint32_t slot, uint32_t generation);
  };

  Disposable() = default;  // empty: Dispose does nothing, IsActive is false
  Disposable(const Kind* kind, uint32_t slot, uint32_t generation) : kind_(kind), slot_(slot), generation_(generation) {}

  void Dispose() const { End(EndReason::Disposed); }
  void End(EndReason reason) const {
    if (kind_) kind_->end(slot_, generation_, reason);
  }
  bool IsActive() const { return kind_ && kind_->active(slot_, generation_); }
  bool IsEmpty() const { return kind_ == nullptr; }

  // Disposed when `object` (a component stands for its object) is destroyed; returns *this.
  const Disposable& AddTo(const GameObject* object) const;
  const Disposable& AddTo(const Component* component) const;
  const Disposable& AddTo(CompositeDisposable& composite) const;

  bool operator==(const Disposable& o) const = default;

 private:
  const Kind* kind_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

class CompositeDisposable {
 public:
  CompositeDisposable() = default;
  CompositeDisposable(const CompositeDisposable&) = delete;
  CompositeDisposable& operator=(const CompositeDisposable&) = delete;
  CompositeDisposable(CompositeDisposable&& other) noexcept;
  CompositeDisposable& operator=(CompositeDisposable&& other) noexcept;
  // Ends what it still holds without their final steps: they usually belong to the dying owner.
  ~CompositeDisposable();

  void Add(Disposable d);
  void Clear();    // ends everything held; stays open
  void Dispose();  // ends everything held and closes
  bool IsDisposed() const { return disposed_; }
  size_t Count() const;  // handles whose work still runs

 private:
  void EndAll(EndReason reason);
  std::vector<Disposable> items_;
  bool disposed_ = false;
};

}  // namespace engine
