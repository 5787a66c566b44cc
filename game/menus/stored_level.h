// The stored level number ("CurrentLevel", from 0) as the HUD widgets read it: a negative stored value
// reads as 0 so that no caption shows "Level -4".
#pragma once

#include <cstdint>

int32_t StoredLevelNumber();
