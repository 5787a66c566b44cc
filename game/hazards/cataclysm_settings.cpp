/*
 * Applies a layout's hazard settings once, in OnCreate: first the waves, through the WavesManager
 * beside the LevelManager, then the sharks. The halves are independent, so missing waves do not
 * keep the sharks from starting.
 */
#include "game/hazards/cataclysm_settings.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/hazards/shark_spawner.h"
#include "game/hazards/waves_manager.h"
#include "game/levels/level_manager.h"

ENGINE_REGISTER_COMPONENT(CataclysmSettings);

void CataclysmSettings::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("sharksCellIsOpen", sharksCellIsOpen);
  v.Field("waveCataclysmIsStart", waveCataclysmIsStart);
  v.Field("sharksCell", sharksCell);
  v.Field("waveTargetCount", waveTargetCount);
  v.Field("waveSpawnDelay", waveSpawnDelay);
}

void CataclysmSettings::OnCreate() {
  LevelManager* levels = LevelManager::Instance();
  WavesManager* waves = levels ? levels->GetComponent<WavesManager>() : nullptr;
  if (waves) {
    // Called with false as well, so a layout without waves switches the manager off.
    waves->SetEnabled(waveCataclysmIsStart);
    // A count of 0 is a real setting and is passed on, while a delay of 0 keeps the manager's own,
    // as a negative one does.
    if (waveTargetCount >= 0) waves->waveTargertCount = waveTargetCount;
    if (waveSpawnDelay > 0) waves->_waveSpawnDelay = waveSpawnDelay;
  } else if (waveCataclysmIsStart) {
    // Logged only when the layout wants waves; otherwise a missing manager changes nothing.
    engine::Log::Error(
        fmt::format("CataclysmSettings on '{}': the level manager has no WavesManager; no waves", gameObject().Path()), this);
  }
  if (!sharksCellIsOpen) return;
  std::vector<SharkSpawner*> spawners;
  if (sharksCell) spawners = sharksCell->GetComponents<SharkSpawner>();
  if (spawners.empty()) {
    engine::Log::Error(fmt::format("CataclysmSettings on '{}': sharksCell has no SharkSpawner; no sharks", gameObject().Path()),
                       this);
    return;
  }
  // A cell may hold one spawner per patrol loop; opening the cell starts them all.
  for (SharkSpawner* spawner : spawners) spawner->Init();
}
