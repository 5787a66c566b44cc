/*
 * Reads the stored level, defaulting to 0, and passes it through SoundCurrentLevel.
 */
#include "game/menus/stored_level.h"

#include "engine/prefs/prefs.h"
#include "game/core/stored_levels.h"

#include <algorithm>

int32_t StoredLevelNumber() { return SoundCurrentLevel(engine::Prefs::GetInt("CurrentLevel", 0)); }
