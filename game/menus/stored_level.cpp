/*
 * Reads the saved level number, with 0 when none is stored.
 */
#include "game/menus/stored_level.h"

#include "engine/prefs/prefs.h"

#include <algorithm>

int32_t StoredLevelNumber() { return std::max(0, engine::Prefs::GetInt("CurrentLevel", 0)); }
