// The type registry: component and asset classes by name, with their factories and the methods that
// content (button click lists) and scenarios ("call") may invoke.
//
//   ENGINE_REGISTER_COMPONENT(LevelManager).Method("EndLevel", &LevelManager::EndLevel);
//   ENGINE_REGISTER_ASSET(LevelData);
#pragma once

#include "engine/core/component.h"
#include "engine/serialize/asset.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  bool isAsset = false;
  std::function<std::unique_ptr<Component>()> createComponent;
  std::function<std::shared_ptr<Asset>()> createAsset;
  // Methods callable by name with no arguments (click lists, scenario calls).
  std::map<std::string, std::function<void(Object&)>, std::less<>> methods;

  template <class T>
  TypeInfo& Method(const std::string& methodName, void (T::*fn)()) {
    methods[methodName] = [fn](Object& o) { (static_cast<T&>(o).*fn)(); };
    return *this;
  }
};

class Types {
 public:
  template <class T>
  static TypeInfo& RegisterComponent(const std::string& name) {
    TypeInfo& info = Add(name, typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.createComponent = [] { return std::make_unique<T>(); };
    return info;
  }
  template <class T>
  static TypeInfo& RegisterAsset(const std::string& name) {
    TypeInfo& info = Add(name, typeid(T));
    info.isAsset = true;
    if constexpr (!std::is_abstract_v<T>) info.createAsset = [] { return std::make_shared<T>(); };
    return info;
  }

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
#define ENGINE_REGISTER_COMPONENT(T) \
  [[maybe_unused]] static ::engine::TypeInfo& ENGINE_CONCAT(engineRegistered_, __LINE__) = ::engine::Types::RegisterComponent<T>(#T)
#define ENGINE_REGISTER_COMPONENT_AS(T, NAME) \
  [[maybe_unused]] static ::engine::TypeInfo& ENGINE_CONCAT(engineRegistered_, __LINE__) = ::engine::Types::RegisterComponent<T>(NAME)
#define ENGINE_REGISTER_ASSET(T) \
  [[maybe_unused]] static ::engine::TypeInfo& ENGINE_CONCAT(engineRegistered_, __LINE__) = ::engine::Types::RegisterAsset<T>(#T)

}  // namespace engine
