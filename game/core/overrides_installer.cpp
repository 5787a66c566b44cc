/*
 * Hands the override fields to a visitor under fixed names; changing a name detaches values saved
 * under it.
 */
#include "game/core/overrides_installer.h"

#include "engine/core/type_registry.h"

ENGINE_REGISTER_ASSET(OverridesInstaller);

void OverridesInstaller::Visit(engine::FieldVisitor& v) {
  v.Field("Enable", Enable);
  v.Field("Coins", Coins);
  v.Field("Improvement0Level", Improvement0Level);
  v.Field("Improvement1Level", Improvement1Level);
  v.Field("LanguageCode", LanguageCode);
}
