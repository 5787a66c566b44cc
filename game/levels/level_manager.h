// LevelManager: the scene's one level manager. Before its first frame it reads the stored level
// number, creates the layout of that number's parity (even levels the first template, odd levels the
// second) and tells the components outside the layout (compass, mission label, leave-port button,
// waves) through levelStart that its parts exist. EndLevel stores the next number and reloads
// scene 0, which builds the next level.
#pragma once

#include "engine/core/action.h"
#include "engine/core/object.h"
#include "engine/core/field_visitor.h"
#include "engine/serialize/scene_file.h"
#include "game/core/prefs_value.h"
#include "game/core/singleton.h"

#include <cstdint>
#include <vector>

class LevelManager : public Singleton<LevelManager> {
 public:
  static constexpr const char* kCurrentLevelKey = "CurrentLevel";

  PrefsValue<int32_t> CurrentLevel{kCurrentLevelKey, 0};   // 0-based; the player sees it plus one
  std::vector<engine::AssetRef<engine::Template>> levels;  // [0] even levels, [1] odd levels
  engine::Ref<engine::GameObject> currentLevel;            // the layout made for this scene
  engine::Action<> levelStart;                             // run once, right after the layout exists

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;

  // Stores the next level number and reloads scene 0. Each call adds one, so two calls before the
  // reload skip a level.
  void EndLevel();

  // The level being played as the game uses it: a negative stored number (a damaged store) counts
  // as level 0.
  int32_t PlayedLevel();
  // The template index for a level number: 0 for even numbers, 1 for odd ones.
  static int LayoutIndexFor(int32_t level) { return level % 2 == 1 ? 1 : 0; }

 private:
  void CreateLevel();
};
