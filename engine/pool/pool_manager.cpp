/*
 * Turns the entries read from content into named pools on creation and takes those pools out of
 * the registry on destruction. The manager passes itself as owner to Pools::Create, which is how
 * RemoveOwnedBy finds its pools again. An entry without a name or template is logged and skipped,
 * and the rest are still made.
 */
#include "engine/pool/pool_manager.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/pool/pools.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(PoolManager);

void PoolManager::Entry::Visit(FieldVisitor& v) {
  v.Field("name", name);
  v.Field("template", prefab);
  v.Field("preload", preload);
  v.Field("parent", parent);
}

// After OnDestroy there is nothing left to remove, and this call does nothing.
PoolManager::~PoolManager() { Pools::RemoveOwnedBy(this); }

void PoolManager::Visit(FieldVisitor& v) {
  Component::Visit(v);
  v.Field("pools", pools);
}

void PoolManager::OnCreate() {
  for (size_t i = 0; i < pools.size(); ++i) {
    Entry& e = pools[i];
    if (e.name.empty()) {
      Log::Error("PoolManager: pool entry " + std::to_string(i) + " has no name; skipped", this);
      continue;
    }
    if (!e.prefab || !e.prefab->Root()) {
      Log::Error("PoolManager: pool \"" + e.name + "\" has no template; skipped", this);
      continue;
    }
    if (e.preload < 0) {
      Log::Error("PoolManager: pool \"" + e.name + "\" has a negative preload count; none are made", this);
      e.preload = 0;
    }
    Transform* container = e.parent ? e.parent.Get() : &transform();
    // Null means that another owner holds the name, which Create has already logged.
    if (Pool* pool = Pools::Create(e.name, container, this)) pool->AddTemplate(e.prefab.Shared(), e.preload);
  }
}

void PoolManager::OnDestroy() { Pools::RemoveOwnedBy(this); }

}  // namespace engine
