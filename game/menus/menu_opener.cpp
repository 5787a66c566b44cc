/*
 * Exposes four commands by name: three open one menu each through the GUI manager, and the fourth
 * hands the same three menus to the conveyor. The count of finished runs goes up in the conveyor's
 * callback, not when the run is asked for.
 */
#include "game/menus/menu_opener.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/menus/end_game_lose_menu.h"
#include "game/menus/end_game_win_menu.h"
#include "game/menus/gui_conveyor.h"
#include "game/menus/gui_manager.h"
#include "game/menus/revive_menu.h"

ENGINE_REGISTER_COMPONENT(MenuOpener)
    .Method("OpenWin", &MenuOpener::OpenWin)
    .Method("OpenLose", &MenuOpener::OpenLose)
    .Method("OpenRevive", &MenuOpener::OpenRevive)
    .Method("RunConveyor", &MenuOpener::RunConveyor);

void MenuOpener::OpenWin() { Menus::GUIManager::Open<EndGameWinMenu>(false); }
void MenuOpener::OpenLose() { Menus::GUIManager::Open<EndGameLoseMenu>(false); }
void MenuOpener::OpenRevive() { Menus::GUIManager::Open<ReviveMenu>(false); }

void MenuOpener::RunConveyor() {
  GUIConveyor* conveyor = GUIConveyor::Instance();
  if (!conveyor) return;
  // The conveyor may outlive this opener (it is the scene's); the callback asks whether it is there.
  engine::Ref<MenuOpener> self(this);
  conveyor->StartConveyor([self] {
    // An opener destroyed in the meantime is not counted, while the log line is written either
    // way.
    if (MenuOpener* opener = self.Get()) ++opener->ended_;
    engine::Log::Info("MenuOpener: the conveyor showed all its menus");
  });
  conveyor->AddMenu<ReviveMenu>().AddMenu<EndGameLoseMenu>().AddMenu<EndGameWinMenu>();
}
