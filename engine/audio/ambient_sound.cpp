/*
 * Starts a named loop on activation and stops it by that same name on deactivation, so `sound`
 * must not change in between.
 */
#include "engine/audio/ambient_sound.h"

#include "engine/audio/audio.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"

namespace engine {

void AmbientSound::Visit(FieldVisitor& v) {
  v.Field("sound", sound);
  v.Field("volume", volume);
}

void AmbientSound::OnActivate() { Audio::PlayLoop(sound, volume); }
void AmbientSound::OnDeactivate() { Audio::StopLoop(sound); }

ENGINE_REGISTER_COMPONENT(AmbientSound);

}  // namespace engine
