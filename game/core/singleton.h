// Singleton<T>: the base of every component of which a scene holds exactly one (the menu manager, the
// level manager, the coin balance...). Any code reaches it by type through Instance(); its one-time
// set-up, AwakeSingletone(), runs exactly once per registered instance, whichever comes first: the
// first Instance() lookup or the instance's own OnCreate.
//
//   class LevelManager : public Singleton<LevelManager> { void AwakeSingletone() override; ... };
//
// A subclass that overrides OnCreate calls Singleton<T>::OnCreate() first: that is where the instance
// registers. The registration is a Ref, so an instance destroyed with its scene reads as absent and
// the reloaded scene's copy registers afresh.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "game/core/global_object.h"
#include "game/core/type_names.h"

template <class T>
class Singleton : public engine::Component {
 public:
  // The registered instance, looked up in the active scene (first T on an active object) when none
  // is alive. Logs an error and gives nullptr when the scene has none; the next call searches again.
  static T* Instance();
  // True when a live instance is registered; never looks anything up.
  static bool InstanceIsNotNull() { return _instance.IsAlive(); }

  // One-time set-up of the registered instance; empty here.
  virtual void AwakeSingletone() {}

  void OnCreate() override;

 private:
  static inline engine::Ref<T> _instance;  // outlives scene loads; a destroyed instance reads empty
};

template <class T>
T* Singleton<T>::Instance() {
  if (T* alive = _instance.Get()) return alive;
  T* found = engine::Scene::Active().template FindFirst<T>();
  _instance = found;
  if (found) {
    found->AwakeSingletone();
    return found;
  }
  engine::Log::Error(fmt::format("Singleton of type {0} not contains in scene", TypeNameOf<T>()));
  return nullptr;
}

template <class T>
void Singleton<T>::OnCreate() {
  T* self = dynamic_cast<T*>(this);
  T* registered = _instance.Get();
  if (!registered) {
    _instance = self;
    if (self) self->AwakeSingletone();
    return;
  }
  if (registered == self) return;  // found by an earlier lookup: its set-up has run already
  // A second instance. The copy that a reloaded scene brings of a persistent singleton is expected
  // and silent; anything else is a scene set-up error. Either way the first instance keeps its place.
  if (registered->gameObject().template GetComponentInParent<GlobalObject>(true)) return;
  engine::Log::Error("Dublicated singleton instance T", this);
}
