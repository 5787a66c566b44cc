// OverridesInstaller: developer overrides of stored progress and of the language. Edited as content
// (Settings/OverridesInstaller.json); the shop's improvements and the language manager read it.
#pragma once

#include "engine/serialize/asset.h"

#include <cstdint>
#include <string>

class OverridesInstaller : public engine::Asset {
 public:
  bool Enable = true;                   // master switch of the two improvement overrides
  int32_t Coins = -1;                   // coin balance override (nothing reads it yet)
  int32_t Improvement0Level = -1;       // forced level of improvement 0; -1: none
  int32_t Improvement1Level = -1;       // forced level of improvement 1; -1: none
  std::string LanguageCode = "system";  // "system": the device's language; else a language file's code

  void Visit(engine::FieldVisitor& v) override;
};
