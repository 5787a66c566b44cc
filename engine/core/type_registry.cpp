/*
 * Holds one record per registered class and finds it by name or by C++ type. Registration goes
 * through Add, and the templates in the header then fill in the returned record. Create and Call
 * use those records to build components and to run methods by name.
 */
#include "engine/core/type_registry.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"

#include <unordered_map>

namespace engine {
namespace {

struct Registry {
  std::vector<std::unique_ptr<TypeInfo>> infos;
  std::unordered_map<std::string, TypeInfo*> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
};

Registry& R() {
  // Built on first use, so static registrations in any source file can run in any order, and never
  // deleted, so it outlasts other statics.
  static Registry* r = new Registry();
  return *r;
}

}  // namespace

TypeInfo& Types::Add(const std::string& name, std::type_index type) {
  Registry& r = R();
  // Registering a type again returns its existing record, and the first name stays.
  if (auto it = r.byType.find(type); it != r.byType.end()) return *it->second;
  if (r.byName.count(name)) {
    // Two classes under one name would make content files ambiguous: a programmer's mistake.
    fmt::print(stderr, "type registry: the name {} is registered twice\n", name);
  }
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  TypeInfo* p = info.get();
  r.infos.push_back(std::move(info));
  // With a duplicate name the later type takes over lookup by name; the earlier one is still found
  // by type.
  r.byName[name] = p;
  r.byType[type] = p;
  return *p;
}

std::unique_ptr<Component> Types::Create(const TypeInfo& info) {
  if (!info.createComponent) return nullptr;
  std::unique_ptr<Component> c = info.createComponent();
  c->typeInfo_ = &info;
  return c;
}

const TypeInfo* Types::Find(std::string_view name) {
  auto it = R().byName.find(std::string(name));
  return it == R().byName.end() ? nullptr : it->second;
}

const TypeInfo* Types::Find(std::type_index type) {
  auto it = R().byType.find(type);
  return it == R().byType.end() ? nullptr : it->second;
}

const std::string& Types::NameOf(std::type_index type) {
  static const std::string empty;
  const TypeInfo* t = Find(type);
  return t ? t->name : empty;
}

bool Types::Call(Object& object, std::string_view method) {
  // typeid gives the object's dynamic type, so a call through a base reference still finds the
  // concrete class's record.
  const TypeInfo* t = Find(typeid(object));
  if (!t) return false;
  auto it = t->methods.find(method);
  if (it == t->methods.end()) return false;
  it->second(object);
  return true;
}

std::vector<const TypeInfo*> Types::All() {
  std::vector<const TypeInfo*> out;
  for (auto& i : R().infos) out.push_back(i.get());
  return out;
}

ENGINE_REGISTER_COMPONENT(Transform);

}  // namespace engine
