/*
 * Deals nicknames from a working copy of the pool, removing each one drawn, and builds random flag
 * tags. The copy is filled on waking and again when a pull finds it empty; the asset's own list is
 * never changed.
 */
#include "game/localization/nick_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/type_registry.h"
#include "game/core/extensions.h"

#include <fmt/format.h>

ENGINE_REGISTER_COMPONENT(NickManager);

void NickManager::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("dataInstaller", dataInstaller);
  v.Field("freeNicks", freeNicks);
}

void NickManager::Refill() {
  if (dataInstaller) freeNicks = dataInstaller->Nicknames;
  else freeNicks.clear();
}

void NickManager::AwakeSingletone() {
  if (!dataInstaller) engine::Log::Error("NickManager: no dataInstaller is set: name tags get no nicknames", this);
  Refill();
}

std::string NickManager::PullRandomNick() {
  if (freeNicks.empty()) {
    Refill();
    // Still empty after a refill means there is no pool or it holds no names, so the caller gets
    // an empty string.
    if (freeNicks.empty()) {
      engine::Log::Error("NickManager: the nickname pool is empty; the name tag gets no nickname", this);
      return {};
    }
    engine::Log::Info(
        fmt::format("NickManager: every nickname was handed out; starting over from the {} of the pool", freeNicks.size()), this);
  }
  auto [index, nick] = Extensions::GetRandom(freeNicks);
  // Erasing by position removes just the drawn entry, even if the pool holds the same name twice.
  freeNicks.erase(freeNicks.begin() + index);
  return nick;
}

std::string NickManager::GetRandomFlag() { return fmt::format("<sprite={0}>", engine::Random::Range(0, kFlagCount)); }
