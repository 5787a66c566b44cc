// The menus' part of --check-content. In every scene file: the menus that code opens by class are
// known to the menu manager, and the templates of arrows and level dots carry what spawns them
// needs. Each problem names the file, the object and the field.
#include "engine/core/game_object.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"
#include "engine/ui/ui_image.h"
#include "game/core/type_names.h"
#include "game/menus/arrow.h"
#include "game/menus/end_game_lose_menu.h"
#include "game/menus/end_game_win_menu.h"
#include "game/menus/enemy_arrow.h"
#include "game/menus/gameplay_menu.h"
#include "game/menus/gui_manager.h"
#include "game/menus/level_bar.h"
#include "game/menus/menu_opener.h"
#include "game/menus/progress_bar.h"
#include "game/menus/revive_menu.h"
#include "game/menus/revive_timer.h"
#include "game/menus/start_game_menu.h"
#include "game/menus/tap_to_start_button.h"
#include "game/menus/ui_menu.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

namespace {

constexpr int kMaxCircles = 100;  // a circle is an object of the HUD

using Errors = std::vector<engine::ContentError>;

// For a bar's startMaxValue this gives the object's path followed by :LevelBar.startMaxValue.
std::string Where(const engine::Component& c, std::string_view type, std::string_view field) {
  return fmt::format("{}:{}.{}", c.gameObject().Path(), type, field);
}

bool IsFilled(const engine::UiImage* image) { return image && image->Type() == engine::ImageType::Filled; }

void CheckTemplates(engine::GameObject& root, const std::string& file, Errors& errors) {
  // Each test guards the next dereference: template unset, no root, no Arrow. The Arrow must sit
  // on the root itself, not on a child.
  for (const EnemyArrow* arrows : root.GetComponentsInChildren<EnemyArrow>(true))
    if (!arrows->arrowTemplate || !arrows->arrowTemplate->Root() || !arrows->arrowTemplate->Root()->GetComponent<Arrow>())
      errors.push_back({file, 0, Where(*arrows, "EnemyArrow", "arrowTemplate"), "is not a template whose root carries an Arrow"});
  for (const LevelBar* bar : root.GetComponentsInChildren<LevelBar>(true)) {
    // The image may sit below the root, because LevelBar::SetValue searches each circle's children
    // the same way. A missing label is no error, since SetValue skips it.
    if (!bar->circleTemplate || !bar->circleTemplate->Root() ||
        !bar->circleTemplate->Root()->GetComponentInChildren<engine::UiImage>(true))
      errors.push_back({file, 0, Where(*bar, "LevelBar", "circleTemplate"), "is not a template with an Image for the circle"});
    // Both ends are allowed: 1 and 100 pass, 0 and 101 are reported. At 0 the bar would make no
    // circles and never set its value at the start.
    if (bar->startMaxValue < 1 || bar->startMaxValue > kMaxCircles)
      errors.push_back({file, 0, Where(*bar, "LevelBar", "startMaxValue"),
                        fmt::format("is {}; the bar needs 1-{} circles", bar->startMaxValue, kMaxCircles)});
  }
  // An unset fillImage passes, as ProgressBar does nothing without one.
  for (const ProgressBar* bar : root.GetComponentsInChildren<ProgressBar>(true))
    if (bar->fillImage && !IsFilled(bar->fillImage.Get()))
      errors.push_back({file, 0, Where(*bar, "ProgressBar", "fillImage"), "must be a Filled image"});
  // Written as a negated comparison so that NaN fails along with zero and negatives; isfinite then
  // catches infinity.
  for (const ReviveTimer* timer : root.GetComponentsInChildren<ReviveTimer>(true))
    if (!(timer->initialTime > 0) || !std::isfinite(timer->initialTime))
      errors.push_back({file, 0, Where(*timer, "ReviveTimer", "initialTime"),
                        fmt::format("is {}; the countdown needs a positive time", timer->initialTime)});
}

// Filled from all roots of a scene before anything is judged, since the manager, the menus and the
// buttons may stand under different roots.
struct SceneFacts {
  std::set<std::type_index> menus;  // classes the menu manager knows
  const Menus::GUIManager* manager = nullptr;
  bool tapToStart = false, opener = false;
};

void Gather(engine::GameObject& root, SceneFacts& facts) {
  for (const Menus::GUIManager* m : root.GetComponentsInChildren<Menus::GUIManager>(true)) {
    facts.manager = m;
    // The same cast as in GUIManager::AwakeSingletone, so entries the manager skips are not
    // counted here either.
    for (const auto& entry : m->prebakeCashedListUI)
      if (auto* menu = dynamic_cast<Menus::IUIMenu*>(entry.Get())) facts.menus.insert(typeid(*menu));
  }
  // Menus with IsConst false register themselves when created, so they count without being in the
  // list.
  for (const Menus::UIMenu* menu : root.GetComponentsInChildren<Menus::UIMenu>(true))
    if (!menu->IsConst) facts.menus.insert(typeid(*menu));
  // Or-assignment keeps a find from an earlier root when this one has none.
  facts.tapToStart |= !root.GetComponentsInChildren<TapToStartButton>(true).empty();
  facts.opener |= !root.GetComponentsInChildren<MenuOpener>(true).empty();
}

// Compares exact classes, as the manager's lookup by class does: a menu derived from M does not
// satisfy it. It reads facts.manager unchecked, so the caller must make sure there is one.
template <class M>
void NeedMenu(const SceneFacts& facts, const char* why, const std::string& file, Errors& errors) {
  if (facts.menus.count(typeid(M))) return;
  errors.push_back({file, 0, fmt::format("{}:Menus::GUIManager.prebakeCashedListUI", facts.manager->gameObject().Path()),
                    fmt::format("knows no {}; {} opens it by class", TypeNameOf<M>(), why)});
}

void CheckScene(const std::string& file, const engine::ContentChecks::Roots& roots, Errors& errors) {
  SceneFacts facts;
  for (auto& r : roots) {
    Gather(*r, facts);
    CheckTemplates(*r, file, errors);
  }
  // Without a manager the menu rules do not apply, but the templates have been checked by now.
  if (!facts.manager) return;
  // GUIManager::OnEndGame opens one of these two whatever else the scene holds, so both are
  // required unconditionally.
  NeedMenu<EndGameWinMenu>(facts, "the end of a won game", file, errors);
  NeedMenu<EndGameLoseMenu>(facts, "the end of a lost game", file, errors);
  if (facts.tapToStart) {
    NeedMenu<StartGameMenu>(facts, "the tap to start", file, errors);
    NeedMenu<GameplayMenu>(facts, "the tap to start", file, errors);
  }
  // The conveyor also shows the lose and win menus, which are required above already.
  if (facts.opener) NeedMenu<ReviveMenu>(facts, "the menu conveyor", file, errors);
}

// Initialising this constant is what registers the check, before any code asks for it by name; its
// value is not read here.
[[maybe_unused]] const bool kRegistered = engine::ContentChecks::AddSceneCheck(&CheckScene);

}  // namespace
