#include "engine/serialize/content_checks.h"

namespace engine {
namespace {
// Heap-allocated and never freed: checkers register from static initialisers in any order.
std::vector<ContentChecks::Entry>& Entries() {
  static auto* entries = new std::vector<ContentChecks::Entry>();
  return *entries;
}
}  // namespace

bool ContentChecks::Add(std::string name, Checker check) {
  Entries().push_back({std::move(name), std::move(check)});
  return true;
}

const std::vector<ContentChecks::Entry>& ContentChecks::All() { return Entries(); }

}  // namespace engine
