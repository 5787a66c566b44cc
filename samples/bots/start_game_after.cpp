/*
 * Sums frame times until they reach the delay, then raises the start event a single time; a delay
 * of zero or less raises it on the first OnFrame.
 */
#include "samples/bots/start_game_after.h"

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "game/core/event_manager.h"

ENGINE_REGISTER_COMPONENT(StartGameAfter);

void StartGameAfter::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("delay", delay);
}

void StartGameAfter::OnFrame() {
  if (started_) return;
  elapsed_ += engine::Time::DeltaTime();
  if (elapsed_ < delay) return;
  started_ = true;
  EventManager::OnStartGame().Invoke();
}
