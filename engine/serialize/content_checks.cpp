/*
 * Keeps two process-wide lists of check functions: one for general content checks, one for a
 * scene's object trees. Add and AddSceneCheck append to them, normally before main. CheckScene
 * runs every scene checker in order on one error list, without stopping at problems; All only
 * exposes the other list for its caller to run.
 */
#include "engine/serialize/content_checks.h"

namespace engine {
namespace {
// Heap-allocated and never freed: checkers register from static initialisers in any order.
std::vector<ContentChecks::Entry>& Entries() {
  static auto* entries = new std::vector<ContentChecks::Entry>();
  return *entries;
}
std::vector<ContentChecks::SceneChecker>& SceneCheckers() {
  static auto* checkers = new std::vector<ContentChecks::SceneChecker>();
  return *checkers;
}
}  // namespace

bool ContentChecks::AddSceneCheck(SceneChecker check) {
  SceneCheckers().push_back(std::move(check));
  return true;
}

void ContentChecks::CheckScene(const std::string& sceneFile, const Roots& roots, std::vector<ContentError>& errors) {
  for (const auto& check : SceneCheckers()) check(sceneFile, roots, errors);
}

bool ContentChecks::Add(std::string name, Checker check) {
  Entries().push_back({std::move(name), std::move(check)});
  return true;
}

const std::vector<ContentChecks::Entry>& ContentChecks::All() { return Entries(); }

}  // namespace engine
