// Extensions: small helpers shared by many components: vector reshaping, rounding, colour packing,
// random picks, dictionary lookup, walks over an object's children, durations, the calling class's
// name, and combinators over observable values. Stateless.
#pragma once

#include "engine/core/action.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "game/core/value_observable.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Transform;
class TextLabel;
}  // namespace engine

class Extensions {
 public:
  // ---- vectors -----------------------------------------------------------------------------------
  static engine::Vec2 ToVector2(const engine::Vec3& vec, bool zToY = false) {
    return zToY ? engine::Vec2(vec.x, vec.z) : engine::Vec2(vec.x, vec.y);
  }
  static engine::Vec3 ToVector3(const engine::Vec2& vec, float z = 0) { return {vec.x, vec.y, z}; }
  // Lays a 2D vector onto the ground plane: its y becomes z.
  static engine::Vec3 ToVector3Z(const engine::Vec2& vec, float y = 0) { return {vec.x, y, vec.y}; }
  static engine::Vec3 SwapXZ(const engine::Vec3& vec) { return {vec.z, vec.y, vec.x}; }
  static engine::Vec3 SwapXY(const engine::Vec3& vec) { return {vec.y, vec.x, vec.z}; }
  static engine::Vec3 SwapYZ(const engine::Vec3& vec) { return {vec.x, vec.z, vec.y}; }
  static engine::Vec3 ChangeX(engine::Vec3 vec, float x) {
    vec.x = x;
    return vec;
  }
  static engine::Vec3 ChangeY(engine::Vec3 vec, float y) {
    vec.y = y;
    return vec;
  }
  static engine::Vec3 ChangeZ(engine::Vec3 vec, float z) {
    vec.z = z;
    return vec;
  }

  // ---- numbers and colours -----------------------------------------------------------------------
  // Rounds toward zero (2.7 -> 2, -2.7 -> -2); out-of-range numbers saturate, NaN gives 0.
  static int32_t RoundSinged(float number);
  // ARGB, each channel * 255 truncated; the parts are added, not masked, so a channel outside 0-1
  // spills into its neighbours.
  static int32_t ToHex(const engine::Color& color);
  // Reads ARGB bytes back and divides by 255, so ToColor(ToHex(c)) gives c to within a byte.
  static engine::Color ToColor(int32_t hexVal);

  // ---- random picks (the engine's generator) -----------------------------------------------------
  // A random index and the item at it. An empty collection is an error: (-1, a default item).
  template <std::ranges::random_access_range C>
  static std::pair<int, std::ranges::range_value_t<C>> GetRandom(const C& collection);
  // The item at a random index; an empty collection is an error and gives a default item.
  template <std::ranges::random_access_range C>
  static std::ranges::range_value_t<C> GetRandomValue(const C& collection) {
    return GetRandom(collection).second;
  }
  // A random index not contained in `exclusive` (drawn again until it is free). When no index is
  // free (or the collection is empty) it logs an error and gives -1 instead of drawing forever.
  template <std::ranges::random_access_range C, std::ranges::input_range E>
  static int GetRandomIndex(const C& collection, const E& exclusive);
  // min(count, size) distinct random (index, item) picks; a negative count gives none.
  template <std::ranges::random_access_range C>
  static std::vector<std::pair<int, std::ranges::range_value_t<C>>> GetRandomCollection(const C& collection, int count);

  // ---- lookups and children ----------------------------------------------------------------------
  // The value under `key`, or the value type's default when the key is absent.
  template <class Map, class Key>
  static typename Map::mapped_type Get(const Map& dict, const Key& key) {
    auto it = dict.find(key);
    return it == dict.end() ? typename Map::mapped_type{} : it->second;
  }
  // The first descendant (not `parent` itself) named exactly `childName`, depth first: each child is
  // tested before its own subtree. Inactive children count. nullptr when none.
  static engine::Transform* RecursiveFindChild(engine::Transform& parent, std::string_view childName);
  // Every descendant, depth first, each before its children.
  static void RecursiveIterateChildes(engine::Transform& parent, const std::function<void(engine::Transform&)>& iterator);
  // Every direct child with its 0-based position.
  static void IterateChildes(engine::Transform& parent, const std::function<void(engine::Transform&, int)>& iterator);
  static std::vector<engine::Transform*> GetChildes(engine::Transform& parent);

  // ---- durations ---------------------------------------------------------------------------------
  // A span of `value` seconds in the unit the timers take: rx::Timer(Extensions::sec(2)).
  static double sec(int32_t value) { return static_cast<double>(value); }
  static double sec(float value) { return static_cast<double>(value); }
  static double sec(double value) { return value; }

  // ---- diagnostics -------------------------------------------------------------------------------
  // The class that declares the function which called the caller of NameOfCallingClass, skipping
  // frames of the C and C++ run-time libraries ("Harbor::Dock" for Harbor::Dock::Moor()); a free
  // function gives its own name. Read from the call stack and the binaries' symbol tables, so inlined
  // functions are invisible and a namespace reads like a class. "" when the stack cannot be read.
  [[gnu::noinline]] static std::string NameOfCallingClass();

  // ---- observables -------------------------------------------------------------------------------
  // Subscribes `action` to every observable of `list`, in order.
  template <class T>
  static void SubscribeAll(const std::vector<ValueObservable<T>*>& list, const engine::Callback<>& action) {
    for (ValueObservable<T>* o : list)
      if (o) o->Subscribe(action);
  }
  // Counts the members that are true now, then one more for every write to any member; runs `action`
  // once, when the count reaches the number of members (never at the call itself). Meant for flags
  // that are each written once, from false to true.
  static void WhenAll(const std::vector<ValueObservable<bool>*>& list, std::function<void()> action);
  // Runs `action` every time `observable` is written with `value` (also repeated, unchanged writes).
  static void WhenEqual(ValueObservable<int32_t>& observable, int32_t value, std::function<void()> action);

  // ---- localization (defined in game/localization/localization_extensions.cpp) ------------------
  // Every "[key]" replaced by the current language's text; a text without '[' is looked up whole.
  static std::string Localize(std::string_view original);
  // Sets the label's text to Localize(text) and its font to the current language's font.
  static void SetLocalizedText(engine::TextLabel& label, std::string_view text);
};

// ---- template definitions ------------------------------------------------------------------------

template <std::ranges::random_access_range C>
std::pair<int, std::ranges::range_value_t<C>> Extensions::GetRandom(const C& collection) {
  const int size = static_cast<int>(std::ranges::size(collection));
  if (size <= 0) {
    engine::Log::Error("Extensions::GetRandom: the collection is empty; no item to pick");
    return {-1, {}};
  }
  const int index = engine::Random::Range(0, size);
  return {index, std::ranges::begin(collection)[index]};
}

template <std::ranges::random_access_range C, std::ranges::input_range E>
int Extensions::GetRandomIndex(const C& collection, const E& exclusive) {
  const int size = static_cast<int>(std::ranges::size(collection));
  // std::find, not std::ranges::find: the browser build's C++ library has no ranges algorithms.
  auto excluded = [&](int i) {
    return std::find(std::ranges::begin(exclusive), std::ranges::end(exclusive), i) != std::ranges::end(exclusive);
  };
  if (size > 0 && std::ranges::empty(exclusive)) return engine::Random::Range(0, size);
  bool anyFree = false;
  for (int i = 0; i < size && !anyFree; ++i) anyFree = !excluded(i);
  if (!anyFree) {
    engine::Log::Error(fmt::format("Extensions::GetRandomIndex: all {} indices are excluded; no index to pick", size));
    return -1;
  }
  int index;
  do index = engine::Random::Range(0, size);
  while (excluded(index));
  return index;
}

template <std::ranges::random_access_range C>
std::vector<std::pair<int, std::ranges::range_value_t<C>>> Extensions::GetRandomCollection(const C& collection, int count) {
  const int size = static_cast<int>(std::ranges::size(collection));
  std::vector<std::pair<int, std::ranges::range_value_t<C>>> result;
  if (count < 0) {
    engine::Log::Error(fmt::format("Extensions::GetRandomCollection: count {} is negative; nothing picked", count));
    return result;
  }
  // Picks are cut to the collection's size: padding entries would read as real picks of index 0.
  const int n = std::min(count, size);
  std::vector<int> indices(static_cast<size_t>(size));
  std::iota(indices.begin(), indices.end(), 0);
  result.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int p = engine::Random::Range(0, static_cast<int>(indices.size()));
    const int k = indices[static_cast<size_t>(p)];
    result.emplace_back(k, std::ranges::begin(collection)[k]);
    indices.erase(indices.begin() + p);
  }
  return result;
}
