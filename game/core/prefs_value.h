// PrefsValue<T>: a value bound to a key of the stored-settings store. It reads the store on its first
// read, writes through on every write, and hands out its ValueObservable so that watchers need not
// know the value is stored.
//
// How each T is kept: int32_t as an integer, float as a float, std::string as a text, bool as the
// integer 1 or 0 (read as true only when exactly 1; an absent key falls back to the default); any other
// type lives in memory only.
#pragma once

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/core/value_observable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class PrefsValue {
 public:
  static constexpr bool kStored = std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, std::string> ||
                                  std::is_same_v<T, bool>;

  // Reads nothing yet; the observable starts at `defaultValue`.
  explicit PrefsValue(std::string key, T defaultValue = T{})
      : key(std::move(key)), defaultValue(defaultValue), _value(std::make_unique<ValueObservable<T>>(defaultValue)) {}
  PrefsValue(PrefsValue&&) noexcept = default;  // the observable keeps its address: subscribers stay valid
  PrefsValue& operator=(PrefsValue&&) noexcept = default;
  PrefsValue(const PrefsValue&) = delete;
  PrefsValue& operator=(const PrefsValue&) = delete;

  // The first read loads the stored value into the observable (its subscribers hear of it once).
  const T& Value() {
    if (!isLoaded) {
      isLoaded = true;
      // A kind the store cannot hold keeps what the observable has (a write before the first read).
      _value->SetValue(Read(kStored ? defaultValue : _value->Value()));
    }
    return _value->Value();
  }
  // Writes into the observable first (subscribers are told), then into the store.
  void SetValue(T value) {
    _value->SetValue(value);
    Write(value);
  }

  ValueObservable<T>& GetObservable() { return *_value; }
  const std::string& Key() const { return key; }
  bool IsLoaded() const { return isLoaded; }

  // `count` values under the keys name_0, name_1, ...; a negative count is an error and gives none.
  static std::vector<PrefsValue> CreateArray(std::string_view name, T defaultValue, int count) {
    std::vector<PrefsValue> out;
    if (count < 0) {
      engine::Log::Error(fmt::format("PrefsValue::CreateArray(\"{}\"): count {} is negative; no values created", name, count));
      return out;
    }
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.emplace_back(fmt::format("{}_{}", name, i), defaultValue);
    return out;
  }

  // Field-visitor hook: dumps show the value (the stored one when nothing has read it yet, without
  // loading it, so a dump never notifies anyone). Files neither hold nor set a stored value.
  void VisitAs(engine::FieldVisitor& v, std::string_view name) {
    if (v.IsLoading() || v.SkipsStoredValues()) return;
    if constexpr (PlainFieldValue<T>) {
      T shown = isLoaded ? _value->Value() : Read(_value->Value());
      v.Field(name, shown);
    }
  }

 private:
  T Read(const T& fallback) const {
    if constexpr (std::is_same_v<T, int32_t>) {
      return engine::Prefs::GetInt(key, fallback);
    } else if constexpr (std::is_same_v<T, float>) {
      return engine::Prefs::GetFloat(key, fallback);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return engine::Prefs::GetString(key, fallback);
    } else if constexpr (std::is_same_v<T, bool>) {
      return engine::Prefs::GetInt(key, fallback ? 1 : 0) == 1;
    } else {
      return fallback;
    }
  }
  void Write(const T& value) const {
    if constexpr (std::is_same_v<T, int32_t>) {
      engine::Prefs::SetInt(key, value);
    } else if constexpr (std::is_same_v<T, float>) {
      engine::Prefs::SetFloat(key, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
      engine::Prefs::SetString(key, value);
    } else if constexpr (std::is_same_v<T, bool>) {
      engine::Prefs::SetInt(key, value ? 1 : 0);
    }
  }

  std::string key;
  bool isLoaded = false;
  T defaultValue;
  std::unique_ptr<ValueObservable<T>> _value;
};
