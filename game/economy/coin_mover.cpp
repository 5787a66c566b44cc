/*
 * Flies a coin in a straight line, frame by frame, until the remaining distance fits in one step.
 * MoveAt arms the flight, OnFrame advances it and pays on arrival, and OnDeactivate disarms it, so
 * a coin switched off midway pays nothing unless it is sent again.
 */
#include "game/economy/coin_mover.h"

#include "engine/core/field_visitor.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/pool/pools.h"
#include "game/economy/coins_manager.h"

#include <glm/geometric.hpp>

ENGINE_REGISTER_COMPONENT(CoinMover);

void CoinMover::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("speed", speed);
  v.Field("endPosition", endPosition);
  v.Field("rectTransform", rectTransform);
  v.Field("countReward", countReward);
}

void CoinMover::MoveAt(engine::Vec3 end, int32_t reward) {
  countReward = reward;
  endPosition = engine::Vec3(end.x, end.y, 0.f);
  rectTransform = dynamic_cast<engine::RectTransform*>(&transform());
  flying_ = true;
}

void CoinMover::OnDeactivate() { flying_ = false; }

void CoinMover::OnFrame() {
  if (!flying_) return;
  engine::Vec3 d = endPosition - transform().Position();
  float step = speed * engine::Time::DeltaTime();
  float distance = glm::length(d);
  if (distance > step) {
    // d / distance is the unit direction: with 10 units left and a step of 4, the coin moves 4 and
    // 6 remain.
    transform().SetPosition(transform().Position() + d / distance * step);
    return;
  }
  // Landed: the reward is paid, and the HUD label shows it at once.
  flying_ = false;
  engine::Audio::Play("Coin");
  if (countReward != 0)
    if (CoinsManager* coins = CoinsManager::Instance()) coins->AddMoney(countReward);
  engine::Pools::Despawn(kPool, gameObject());
}
