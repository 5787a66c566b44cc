/*
 * Maps each exact event type to its disposer; an unregistered type gives nullptr.
 */
#include "game/core/priority_event.h"

#include <unordered_map>

namespace event_types {
namespace {
// Built on first use, so registrations during static initialization find it ready.
std::unordered_map<std::type_index, Disposer>& Table() {
  static std::unordered_map<std::type_index, Disposer> table;
  return table;
}
}  // namespace

bool Register(const std::type_info& type, Disposer dispose) {
  Table()[std::type_index(type)] = dispose;
  return true;
}

Disposer Find(const std::type_info& type) {
  auto it = Table().find(std::type_index(type));
  return it == Table().end() ? nullptr : it->second;
}
}  // namespace event_types
