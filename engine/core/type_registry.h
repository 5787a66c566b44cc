// The type registry: component and asset classes by name, with their factories and the methods that
// content (button click lists) and scenarios ("call") may invoke.
//
//   ENGINE_REGISTER_COMPONENT(LevelManager).Method("EndLevel", &LevelManager::EndLevel);
//   ENGINE_REGISTER_ASSET(LevelData);
#pragma once

#include "engine/core/component.h"
#include "engine/core/field_visitor.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Asset;

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  bool isAsset = false;
  std::function<std::unique_ptr<Component>()> createComponent;
  std::function<std::shared_ptr<Asset>()> createAsset;
  // The per-frame hooks the type overrides, and tight loops that call them without virtual dispatch.
  bool usesFrame = true, usesAfterFrame = true, usesPhysics = true;
  HookBatchFn frameBatch = nullptr, afterFrameBatch = nullptr, physicsBatch = nullptr;
  // Methods callable by name with no arguments (click lists, scenario calls).
  std::map<std::string, std::function<void(Object&)>, std::less<>> methods;

  template <class T>
  TypeInfo& Method(const std::string& methodName, void (T::*fn)()) {
    methods[methodName] = [fn](Object& o) { (static_cast<T&>(o).*fn)(); };
    return *this;
  }
};

namespace hooks {
// True unless T certainly inherits the base's empty hook (an inaccessible hook counts as overridden).
template <class T>
constexpr bool OverridesFrame = !requires {
  requires std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
};
template <class T>
constexpr bool OverridesAfterFrame = !requires {
  requires std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>;
};
template <class T>
constexpr bool OverridesPhysics = !requires {
  requires std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>;
};

// Index walk over a list that hooks may grow or punch holes in (removed entries are null); the
// lists hold started components only.
template <class T>
void FrameBatch(std::vector<Component*>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (Component* c = items[i]) {
      if constexpr (requires(T * t) { t->T::OnFrame(); }) static_cast<T*>(c)->T::OnFrame();
      else c->OnFrame();
    }
}
template <class T>
void AfterFrameBatch(std::vector<Component*>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (Component* c = items[i]) {
      if constexpr (requires(T * t) { t->T::OnAfterFrame(); }) static_cast<T*>(c)->T::OnAfterFrame();
      else c->OnAfterFrame();
    }
}
template <class T>
void PhysicsBatch(std::vector<Component*>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (Component* c = items[i]) {
      if constexpr (requires(T * t) { t->T::OnPhysicsStep(); }) static_cast<T*>(c)->T::OnPhysicsStep();
      else c->OnPhysicsStep();
    }
}
}  // namespace hooks

class Types {
 public:
  template <class T>
  static TypeInfo& RegisterComponent(const std::string& name) {
    TypeInfo& info = Add(name, typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.createComponent = [] { return std::make_unique<T>(); };
    info.usesFrame = hooks::OverridesFrame<T>;
    info.usesAfterFrame = hooks::OverridesAfterFrame<T>;
    info.usesPhysics = hooks::OverridesPhysics<T>;
    info.frameBatch = &hooks::FrameBatch<T>;
    info.afterFrameBatch = &hooks::AfterFrameBatch<T>;
    info.physicsBatch = &hooks::PhysicsBatch<T>;
    return info;
  }
  template <class T>
  static TypeInfo& RegisterAsset(const std::string& name) {
    TypeInfo& info = Add(name, typeid(T));
    info.isAsset = true;
    if constexpr (!std::is_abstract_v<T>) info.createAsset = [] { return std::make_shared<T>(); };
    return info;
  }

  // A new component of a registered type (null when the type has no factory).
  static std::unique_ptr<Component> Create(const TypeInfo& info);
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index type);
  static const std::string& NameOf(std::type_index type);  // "" when unregistered
  // Calls a registered method on `object` by its type's registry entry (and base classes'
  // entries are not searched: register the method on the concrete type or its base by name).
  static bool Call(Object& object, std::string_view method);
  static std::vector<const TypeInfo*> All();

 private:
  static TypeInfo& Add(const std::string& name, std::type_index type);
};

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#define ENGINE_REGISTER_COMPONENT(T)                                           \
  [[maybe_unused]] static ::engine::TypeInfo& ENGINE_CONCAT(engineRegistered_, \
                                                            __LINE__) = ::engine::Types::RegisterComponent<T>(#T)
#define ENGINE_REGISTER_COMPONENT_AS(T, NAME)                                  \
  [[maybe_unused]] static ::engine::TypeInfo& ENGINE_CONCAT(engineRegistered_, \
                                                            __LINE__) = ::engine::Types::RegisterComponent<T>(NAME)
#define ENGINE_REGISTER_ASSET(T) \
  [[maybe_unused]] static ::engine::TypeInfo& ENGINE_CONCAT(engineRegistered_, __LINE__) = ::engine::Types::RegisterAsset<T>(#T)

}  // namespace engine
