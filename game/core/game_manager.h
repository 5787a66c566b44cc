// GameManager: the scene's one holder of the three settings assets and the record of how the last game
// ended (the menu manager opens the matching end-of-game menu from the same event). It empties the game-wide events when its
// scene goes away, so that no handler of a destroyed component survives into the next scene.
#pragma once

#include "engine/core/field_visitor.h"
#include "game/core/art_installer.h"
#include "game/core/data_installer.h"
#include "game/core/end_game_status.h"
#include "game/core/overrides_installer.h"
#include "game/core/singleton.h"

class GameManager : public Singleton<GameManager> {
 public:
  engine::AssetRef<DataInstaller> dataInstaller;            // flags and nicknames
  engine::AssetRef<ArtInstaller> artInstaller;              // sky, fonts, emoji
  engine::AssetRef<OverridesInstaller> overridesInstaller;  // developer overrides

  // How the last game ended (win false until an end is recorded).
  const EndGameStatus& Status() const { return status_; }

  void Visit(engine::FieldVisitor& v) override;
  void OnEdited() override;      // applies the control flags and the sky to the scene being built
  void OnFirstFrame() override;  // listens to EventManager::OnEndGame, priority 0
  void OnDestroy() override;     // EventManager::Reset

 private:
  void OnEndGame(EndGameStatus status);

  EndGameStatus status_;
};
