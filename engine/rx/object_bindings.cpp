#include "engine/rx/object_bindings.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

struct Binding {
  Disposable work;
  ObjectBindings::Until until;
  EndReason reason;
};

struct Entry {
  uint32_t generation = 0;
  std::vector<Binding> bindings;
  size_t purgeAt = 8;  // ended work is swept out when the list reaches this size
};

std::unordered_map<uint32_t, Entry>& Table() {
  static auto* table = new std::unordered_map<uint32_t, Entry>();
  return *table;
}

// Lives with a scene: forwards its deactivations and destroys. The scene drops its systems when it is
// cleared, and the listener goes with it; the next Bind installs a fresh one.
class BindingSystem : public SceneSystem {
 public:
  explicit BindingSystem(Scene& scene) : scene_(scene) {
    listener_ = scene.AddDeactivateListener([](GameObject& g) { ObjectBindings::ObjectDeactivated(g); });
  }
  ~BindingSystem() override { scene_.RemoveDeactivateListener(listener_); }
  void OnObjectDestroyed(GameObject& object) override { ObjectBindings::ObjectDestroyed(object); }

 private:
  Scene& scene_;
  int listener_ = 0;
};

void EndAll(std::vector<Binding>& doomed) {
  for (auto& b : doomed) b.work.End(b.reason);
}

}  // namespace

void ObjectBindings::Bind(const GameObject& object, Disposable work, Until until, EndReason reason) {
  Scene* scene = object.GetScene();
  if (!scene || work.IsEmpty()) return;
  scene->System<BindingSystem>();
  Entry& e = Table()[object.Id()];
  if (e.generation != object.Generation()) e = Entry{object.Generation()};
  if (e.bindings.size() >= e.purgeAt) {
    // A long-lived object may bind thousands of short timers over its life; keep only the live ones.
    auto& v = e.bindings;
    v.erase(std::remove_if(v.begin(), v.end(), [](const Binding& b) { return !b.work.IsActive(); }), v.end());
    e.purgeAt = std::max<size_t>(8, v.size() * 2);
  }
  e.bindings.push_back({work, until, reason});
}

void ObjectBindings::ObjectDeactivated(const GameObject& object) {
  // The object still reads as active while its work ends, so a final step may bind new work to it
  // (a Finally that starts the next watch); that work ends too, in further rounds, or it would outlive
  // the deactivation it was bound to.
  for (int round = 0; round < 16; ++round) {
    auto& t = Table();
    auto it = t.find(object.Id());
    if (it == t.end()) return;
    if (it->second.generation != object.Generation()) {
      t.erase(it);
      return;
    }
    // Take the doomed bindings out first: ending them runs callbacks that may bind new work here.
    std::vector<Binding> doomed;
    auto& v = it->second.bindings;
    for (auto& b : v)
      if (b.until == Until::Inactive) doomed.push_back(b);
    if (doomed.empty()) return;
    v.erase(std::remove_if(v.begin(), v.end(), [](const Binding& b) { return b.until == Until::Inactive; }), v.end());
    if (v.empty()) t.erase(it);
    EndAll(doomed);
  }
}

void ObjectBindings::ObjectDestroyed(const GameObject& object) {
  auto& t = Table();
  auto it = t.find(object.Id());
  if (it == t.end()) return;
  std::vector<Binding> doomed;
  if (it->second.generation == object.Generation()) doomed = std::move(it->second.bindings);
  t.erase(it);
  EndAll(doomed);
}

size_t ObjectBindings::CountFor(const GameObject& object) {
  auto& t = Table();
  auto it = t.find(object.Id());
  if (it == t.end() || it->second.generation != object.Generation()) return 0;
  return it->second.bindings.size();
}

void ObjectBindings::Reset() { Table().clear(); }

}  // namespace engine
