// The coins' part of --check-content. In every scene file: the templates of the flying coins carry
// what spawns them needs, the balance has its counter, and the coin pools exist. Each problem names
// the file, the object and the field.
#include "engine/core/game_object.h"
#include "engine/pool/pool_manager.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"
#include "game/economy/coin_mover.h"
#include "game/economy/coins_manager.h"
#include "game/economy/coins_take_ui_manager.h"
#include "game/economy/coins_take_world_manager.h"
#include "game/economy/money_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Errors = std::vector<engine::ContentError>;

// `type` and `field` are typed in by hand at each call, so renaming a class or a field means
// changing these strings too. For an object at path P the result reads
// P:CoinsTakeUIManager.toPoint.
std::string Where(const engine::Component& c, std::string_view type, std::string_view field) {
  return fmt::format("{}:{}.{}", c.gameObject().Path(), type, field);
}

// Each test adds its own error and none ends the walk, so one pass lists every gap under this
// root.
void CheckCoins(engine::GameObject& root, const std::string& file, Errors& errors) {
  for (const CoinsTakeUIManager* ui : root.GetComponentsInChildren<CoinsTakeUIManager>(true)) {
    // The order matters: the reference, then the template's root, then the component, so that a
    // null one is never dereferenced.
    if (!ui->coinTemplate || !ui->coinTemplate->Root() || !ui->coinTemplate->Root()->GetComponent<CoinMover>())
      errors.push_back(
          {file, 0, Where(*ui, "CoinsTakeUIManager", "coinTemplate"), "is not a template whose root carries a CoinMover"});
    if (!ui->toPoint)
      errors.push_back({file, 0, Where(*ui, "CoinsTakeUIManager", "toPoint"), "is not set; screen coins fly to it"});
  }
  for (const CoinsTakeWorldManager* world : root.GetComponentsInChildren<CoinsTakeWorldManager>(true)) {
    // No CoinMover is asked for here, because CoinsTakeWorldManager moves its coins with a tween
    // of its own. Without a template the deliveries still pay; only the flying coins are missing.
    if (!world->coinTemplate || !world->coinTemplate->Root())
      errors.push_back(
          {file, 0, Where(*world, "CoinsTakeWorldManager", "coinTemplate"), "is not a template; deliveries show no coins"});
    if (!world->_parent)
      errors.push_back({file, 0, Where(*world, "CoinsTakeWorldManager", "_parent"), "is not set; it must lie on the canvas"});
  }
  for (const CoinsManager* coins : root.GetComponentsInChildren<CoinsManager>(true)) {
    if (!coins->_moneyText)
      errors.push_back({file, 0, Where(*coins, "CoinsManager", "_moneyText"), "is not set; the balance is not shown"});
    // The world manager's own coinsPlace goes unchecked, since SpawnCoins replaces it with the
    // CoinsManager's TextPlace() at each call.
    if (!coins->moneyImage)
      errors.push_back({file, 0, Where(*coins, "CoinsManager", "moneyImage"), "is not set; world coins land on it"});
  }
}

void CheckScene(const std::string& file, const engine::ContentChecks::Roots& roots, Errors& errors) {
  bool uiCoins = false, worldCoins = false;
  // Names from every PoolManager in the file, merged. They are compared only after the loop,
  // because a pool may sit on a later root than the manager that spawns from it.
  std::set<std::string> pools;
  for (auto& r : roots) {
    CheckCoins(*r, file, errors);
    uiCoins |= !r->GetComponentsInChildren<CoinsTakeUIManager>(true).empty();
    worldCoins |= !r->GetComponentsInChildren<CoinsTakeWorldManager>(true).empty();
    for (const engine::PoolManager* pm : r->GetComponentsInChildren<engine::PoolManager>(true))
      for (const auto& p : pm->pools) pools.insert(p.name);
  }
  // A pool is required only where its user is present: a scene with world coins but no screen
  // coins needs "CoinsWorldPool" and may lack "CoinsPool".
  auto needPool = [&](bool used, const char* pool, const char* who) {
    if (used && !pools.count(pool))
      errors.push_back(
          {file, 0, fmt::format("PoolManager.pools"), fmt::format("has no pool \"{}\"; {} spawns from it", pool, who)});
  };
  needPool(uiCoins, CoinsTakeUIManager::kPool, "CoinsTakeUIManager");
  needPool(worldCoins, CoinsTakeWorldManager::kPool, "CoinsTakeWorldManager");
}

// The initializer does the work: it registers CheckScene during static initialization, and nothing
// here reads the value.
[[maybe_unused]] const bool kRegistered = engine::ContentChecks::AddSceneCheck(&CheckScene);

}  // namespace
