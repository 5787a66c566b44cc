// The JSON field visitors: reading content files into fields, writing fields out.
// Sections: colours · reader · writer.
#include "engine/serialize/json_visitors.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/serialize/asset.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

// ---- colours -------------------------------------------------------------------------------------

// A JSON number as a float: false when it is no number or lies beyond a float's range (casting such
// a double is undefined, and an infinity in a field is never what a file meant).
static bool ToFloat(const Json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // Written as a negated "within range" so that a NaN, for which every comparison is false, is
  // refused too. 1e39 is a valid double but lies above the largest float, about 3.4e38, so it
  // fails here and `out` stays as it was.
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
  out = static_cast<float>(d);
  return true;
}

// Clamps before scaling, so a component of 1.7 gives 255 and -0.2 gives 0; two hex digits are then
// always enough. Halves round away from zero: 0.5 * 255 = 127.5 becomes 128.
static int Byte(float f) { return static_cast<int>(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); }

std::string ColorToHex(const Color& c) {
  // Opacity is judged on the rounded byte, not the float: an alpha of 0.999 rounds to 255 and is
  // dropped. (1, 0.5, 0, 1) gives "#FF8000", and with alpha 0.5 it gives "#FF800080".
  if (Byte(c.a) == 255) return fmt::format("#{:02X}{:02X}{:02X}", Byte(c.r), Byte(c.g), Byte(c.b));
  return fmt::format("#{:02X}{:02X}{:02X}{:02X}", Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
}

// Takes a hex text or an array of three or four numbers. `out` is assigned only once the whole
// value has proved valid, so a caller's colour survives a failed parse. Array components are not
// clamped, which lets a file hold colours brighter than 1.
bool ParseColor(const Json& j, Color& out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // Every digit is checked first because std::stoul throws on text without digits and would
    // otherwise accept a sign, leading blanks or a partly valid number. With at most eight hex
    // digits the value also fits 32 bits.
    for (size_t i = 1; i < s.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    uint32_t v = static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
    // Six digits carry no alpha, so they move up one byte and get an opaque one: "#FF8000" reads
    // as 0x00FF8000 and becomes 0xFF8000FF, the same layout as the eight-digit form.
    if (s.size() == 7) v = (v << 8) | 0xFF;
    out = Color::FromHex(v);
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i)
      if (!ToFloat(j[i], c[i])) return false;
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  return false;
}

// The text that names an object: a game object's path, a component's owner path plus ":" and its
// type, or an asset's path. Null, a component without a game object and any other kind of object
// give an empty text, which callers must treat as "no name".
std::string ReferencePath(Object* o) {
  if (!o) return {};
  if (auto* g = dynamic_cast<GameObject*>(o)) return g->Path();
  if (auto* c = dynamic_cast<Component*>(o)) {
    std::string type = c->TypeName();
    return c->HasGameObject() ? c->gameObject().Path() + ":" + (type.empty() ? "?" : type) : "";
  }
  if (auto* a = dynamic_cast<Asset*>(o)) return a->AssetPath();
  return {};
}

// ---- reader --------------------------------------------------------------------------------------

static const char* KindOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "a flag";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    default: return "something else";
  }
}

// An optional number key of a small record (a gradient or curve key): "" when absent or a number in
// a float's range, else what is wrong ("alpha: expects a number, got a text").
static std::string NumberKey(const Json& record, const char* key, float& out) {
  // An absent key leaves `out` alone, so the caller sets the default before the call. The returned
  // text starts with the key, letting callers put the element in front: "colorKeys[2]." + "time:
  // expects a number, got a text".
  auto it = record.find(key);
  if (it == record.end()) return {};
  if (!it->is_number()) return fmt::format("{}: expects a number, got {}", key, KindOf(*it));
  if (!ToFloat(*it, out)) return fmt::format("{}: {} is out of a float's range", key, it->dump());
  return {};
}

JsonFieldReader::JsonFieldReader(const Json& record, std::string file, std::string where, std::vector<ContentError>& errors,
                                 Resolver resolve)
    : file_(std::move(file)), errors_(errors), resolve_(std::move(resolve)) {
  // The bottom frame points at the caller's record instead of copying it, so the record must
  // outlive the reader. It stays on the stack throughout, and ReportUnknownKeys relies on finding
  // it at the front.
  stack_.push_back({&record, std::move(where)});
}

// The line is 0, unknown, because a parsed JSON tree no longer carries text positions; `where` has
// to lead the reader to the spot.
void JsonFieldReader::Error(const std::string& where, const std::string& what) { errors_.push_back({file_, 0, where, what}); }

// Finds the next value in the innermost open record or list. In a list the name is ignored and
// elements come in order; in a record the name is looked up. `where` is filled in either way, for
// example "waves[1].count" for a field of the second element. Null means absent, or the list is
// used up.
const Json* JsonFieldReader::Take(std::string_view name, std::string& where) {
  Frame& f = stack_.back();
  if (f.node->is_array()) {
    where = fmt::format("{}[{}]", f.where, f.next);
    if (f.next >= f.node->size()) return nullptr;
    // The position is formatted before `next` moves on, so the error text names the element being
    // returned and not the one after it.
    return &(*f.node)[f.next++];
  }
  where = f.where.empty() ? std::string(name) : f.where + "." + std::string(name);
  if (!f.node->is_object()) return nullptr;
  auto it = f.node->find(name);
  if (it == f.node->end()) return nullptr;
  // Marked as seen before its value is examined. A known field with a wrong type therefore yields
  // only its type error and is not reported as unknown as well.
  f.seen.emplace_back(name);
  return &*it;
}

template <class F>
void JsonFieldReader::Read(std::string_view name, F&& fn) {
  // The shared path of the field readers: `fn` converts the value and returns an empty text on
  // success or the problem, which is then reported under the full position. Nothing is thrown, so
  // one bad field does not keep the later ones from being read and reported.
  std::string where;
  const Json* j = Take(name, where);
  if (!j) return;  // absent: the field keeps its default
  std::string problem = fn(*j);
  if (!problem.empty()) Error(where, problem);
}

template <class T>
static std::string ReadInteger(const Json& j, T& v) {
  // JSON numbers arrive as signed, unsigned or floating point, and each kind needs its own range
  // check before the cast to T. The field is assigned only after its check has passed.
  if (!j.is_number_integer() && !j.is_number_unsigned()) {
    // A number written with a fraction or exponent is parsed as floating point even when whole, so
    // 3.0 and 1e3 are accepted as 3 and 1000, while 2.5 falls through to the error.
    if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()) {
      // 3e9 is a whole number too, but casting it into a 32-bit field is undefined: check first.
      double d = j.get<double>();
      // max + 1 is a power of two, exact as a double.
      if (!(d >= static_cast<double>(std::numeric_limits<T>::min()) &&
            d < static_cast<double>(std::numeric_limits<T>::max()) + 1.0))
        return fmt::format("{} is out of range ({} to {})", j.dump(), std::numeric_limits<T>::min(),
                           std::numeric_limits<T>::max());
      v = static_cast<T>(d);
      return {};
    }
    return fmt::format("expects an integer, got {}", KindOf(j));
  }
  // Compared as unsigned, since a value above the int64 maximum would turn negative if it were
  // read as int64_t and could then slip past the upper bound.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
      return fmt::format("{} is out of range ({} to {})", u, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    v = static_cast<T>(u);
    return {};
  }
  // Parsed text gets here with negative integers. For a uint32_t field the minimum is 0, so -1 is
  // refused instead of wrapping to 4294967295.
  int64_t i = j.get<int64_t>();
  if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) || i > static_cast<int64_t>(std::numeric_limits<T>::max()))
    return fmt::format("{} is out of range ({} to {})", i, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  v = static_cast<T>(i);
  return {};
}

template <size_t N, class V>
static std::string ReadVector(const Json& j, V& v) {
  // The length must match exactly: a Vec3 field takes neither two nor four numbers, so a forgotten
  // component is reported instead of being filled in.
  if (!j.is_array() || j.size() != N) return fmt::format("expects an array of {} numbers, got {}", N, KindOf(j));
  for (size_t i = 0; i < N; ++i) {
    float f = 0;
    if (!j[i].is_number()) return fmt::format("expects an array of {} numbers", N);
    if (!ToFloat(j[i], f)) return fmt::format("element {} ({}) is out of a float's range", i, j[i].dump());
    v[static_cast<int>(i)] = f;
  }
  return {};
}

void JsonFieldReader::Value(std::string_view name, bool& v) {
  Read(name, [&](const Json& j) -> std::string {
    if (!j.is_boolean()) return fmt::format("expects true or false, got {}", KindOf(j));
    v = j.get<bool>();
    return {};
  });
}
void JsonFieldReader::Value(std::string_view name, int32_t& v) {
  Read(name, [&](const Json& j) { return ReadInteger(j, v); });
}
void JsonFieldReader::Value(std::string_view name, int64_t& v) {
  Read(name, [&](const Json& j) { return ReadInteger(j, v); });
}
void JsonFieldReader::Value(std::string_view name, uint32_t& v) {
  Read(name, [&](const Json& j) { return ReadInteger(j, v); });
}
void JsonFieldReader::Value(std::string_view name, float& v) {
  Read(name, [&](const Json& j) -> std::string {
    if (!j.is_number()) return fmt::format("expects a number, got {}", KindOf(j));
    if (!ToFloat(j, v)) return fmt::format("{} is out of a float's range", j.dump());
    return {};
  });
}
void JsonFieldReader::Value(std::string_view name, double& v) {
  Read(name, [&](const Json& j) -> std::string {
    if (!j.is_number()) return fmt::format("expects a number, got {}", KindOf(j));
    // No range check as for a float: the JSON library already holds floating-point numbers as
    // doubles.
    v = j.get<double>();
    return {};
  });
}
void JsonFieldReader::Value(std::string_view name, std::string& v) {
  Read(name, [&](const Json& j) -> std::string {
    if (!j.is_string()) return fmt::format("expects a text, got {}", KindOf(j));
    v = j.get<std::string>();
    return {};
  });
}
void JsonFieldReader::Value(std::string_view name, Vec2& v) {
  Read(name, [&](const Json& j) { return ReadVector<2>(j, v); });
}
void JsonFieldReader::Value(std::string_view name, Vec3& v) {
  Read(name, [&](const Json& j) { return ReadVector<3>(j, v); });
}
void JsonFieldReader::Value(std::string_view name, Vec4& v) {
  Read(name, [&](const Json& j) { return ReadVector<4>(j, v); });
}
// Rotations are three Euler angles in a file and a quaternion in memory. The angles go into a
// local first, so a malformed array leaves the rotation unchanged; ReadVector's own message is
// replaced by one that names the expected form.
void JsonFieldReader::Value(std::string_view name, Quat& v) {
  Read(name, [&](const Json& j) -> std::string {
    Vec3 e;
    if (std::string p = ReadVector<3>(j, e); !p.empty()) return "expects Euler angles [x, y, z]";
    v = EulerToQuat(e);
    return {};
  });
}
void JsonFieldReader::Value(std::string_view name, Color& v) {
  Read(name, [&](const Json& j) -> std::string {
    if (!ParseColor(j, v)) return fmt::format("expects a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]), got {}", KindOf(j));
    return {};
  });
}
void JsonFieldReader::Value(std::string_view name, Gradient& v) {
  Read(name, [&](const Json& j) -> std::string {
    // Everything is built in this local and copied to the field at the end, so an error in a late
    // key leaves the old gradient whole. Without "colorKeys" or "alphaKeys" the local keeps the
    // keys a new Gradient starts with.
    Gradient g;
    if (j.is_array()) {
      // Shorthand: colours spread evenly from 0 to 1.
      g.colorKeys.clear();
      for (size_t i = 0; i < j.size(); ++i) {
        Color c;
        if (!ParseColor(j[i], c)) return fmt::format("colour {} of the gradient is not a colour", i);
        // Three colours land at 0, 0.5 and 1. A single colour is put at 0, which also avoids
        // dividing by size - 1 = 0.
        g.colorKeys.push_back({c, j.size() > 1 ? float(i) / float(j.size() - 1) : 0.f});
      }
      v = g;
      return {};
    }
    if (!j.is_object()) return fmt::format("expects a gradient, got {}", KindOf(j));
    if (auto it = j.find("colorKeys"); it != j.end()) {
      g.colorKeys.clear();
      if (!it->is_array()) return "colorKeys must be an array";
      for (size_t i = 0; i < it->size(); ++i) {
        const Json& k = (*it)[i];
        Color c;
        float time = 0;
        // The colour is required, while the time may be left out and is then 0. The tests must
        // stay in this order: contains() and the lookup by key are meaningful only once `k` is
        // known to be an object.
        if (!k.is_object() || !k.contains("color") || !ParseColor(k["color"], c))
          return fmt::format("colorKeys[{}] needs a colour", i);
        if (std::string p = NumberKey(k, "time", time); !p.empty()) return fmt::format("colorKeys[{}].{}", i, p);
        g.colorKeys.push_back({c, time});
      }
    }
    if (auto it = j.find("alphaKeys"); it != j.end()) {
      g.alphaKeys.clear();
      if (!it->is_array()) return "alphaKeys must be an array";
      for (size_t i = 0; i < it->size(); ++i) {
        const Json& k = (*it)[i];
        // The values for keys that are left out: an alpha key without "alpha" is opaque, and one
        // without "time" sits at 0.
        float alpha = 1, time = 0;
        if (!k.is_object()) return fmt::format("alphaKeys[{}] must be an object {{\"alpha\", \"time\"}}", i);
        if (std::string p = NumberKey(k, "alpha", alpha); !p.empty()) return fmt::format("alphaKeys[{}].{}", i, p);
        if (std::string p = NumberKey(k, "time", time); !p.empty()) return fmt::format("alphaKeys[{}].{}", i, p);
        g.alphaKeys.push_back({alpha, time});
      }
    }
    v = g;
    return {};
  });
}
void JsonFieldReader::Value(std::string_view name, AnimationCurve& v) {
  Read(name, [&](const Json& j) -> std::string {
    // Accepts a bare array of keys or an object with "keys", the form JsonFieldWriter produces.
    // After this step both are read by the same loop.
    const Json* keys = &j;
    if (j.is_object()) {
      auto it = j.find("keys");
      if (it == j.end()) return "a curve needs \"keys\"";
      keys = &*it;
    }
    if (!keys->is_array()) return fmt::format("expects a curve, got {}", KindOf(j));
    AnimationCurve c;
    for (size_t i = 0; i < keys->size(); ++i) {
      const Json& k = (*keys)[i];
      AnimationCurve::Key key;
      // Lists the key's members in file order, so the array and object forms can fill them by
      // index. Parts that are not given keep the defaults of AnimationCurve::Key: [0, 1] sets time
      // and value and leaves both tangents.
      float* parts[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
      if (k.is_array() && k.size() >= 2 && k.size() <= 4) {
        for (size_t e = 0; e < k.size(); ++e)
          if (!ToFloat(k[e], *parts[e]))
            return fmt::format("keys[{}]: curve keys are [time, value, inTangent, outTangent] in a float's range", i);
      } else if (k.is_object()) {
        const char* names[] = {"time", "value", "inTangent", "outTangent"};
        for (size_t e = 0; e < 4; ++e)
          if (std::string p = NumberKey(k, names[e], *parts[e]); !p.empty()) return fmt::format("keys[{}].{}", i, p);
      } else {
        return fmt::format("keys[{}]: curve keys are [time, value, inTangent, outTangent]", i);
      }
      c.keys.push_back(key);
    }
    v = c;
    return {};
  });
}
void JsonFieldReader::Value(std::string_view name, LayerMask& v) {
  Read(name, [&](const Json& j) -> std::string {
    // is_number_integer() is also true for unsigned values, so an integer that is not unsigned is
    // a negative one in parsed text and is refused below, as is anything beyond 32 bits.
    if (j.is_number_integer()) {
      if (!j.is_number_unsigned() || j.get<uint64_t>() > UINT32_MAX)
        return fmt::format("{} is not a layer mask (0 to {})", j.dump(), UINT32_MAX);
      v.value = static_cast<uint32_t>(j.get<uint64_t>());
      return {};
    }
    if (!j.is_array()) return fmt::format("expects a layer mask (an integer or a list of layers), got {}", KindOf(j));
    uint32_t m = 0;
    for (auto& e : j) {
      // Stays -1 for whatever is neither a number from 0 to 31 nor a text, so fractions, flags and
      // nested arrays all end in the same "is not a layer" error.
      int layer = -1;
      if (e.is_number_unsigned() && e.get<uint64_t>() < 32) layer = static_cast<int>(e.get<uint64_t>());
      else if (e.is_string()) layer = Layers::IndexOf(e.get<std::string>());
      // Also guards the shift below, which is undefined for a negative count or one of 32 and
      // more. The list [0, 3] gives 1 | 8 = 9, and naming a layer twice changes nothing.
      if (layer < 0 || layer >= 32) return fmt::format("{} is not a layer", e.dump());
      m |= 1u << layer;
    }
    v.value = m;
    return {};
  });
}
void JsonFieldReader::Enum(std::string_view name, int& v, const std::vector<std::string_view>& names) {
  Read(name, [&](const Json& j) -> std::string {
    if (j.is_number_integer()) {
      // A number beyond the names is a value the code behind the field never handles.
      int64_t most = names.empty() ? std::numeric_limits<int>::max() : static_cast<int64_t>(names.size()) - 1;
      // With names, the valid numbers are their indices: three names allow 0 to 2. With no names
      // given, any int is accepted, negative ones included.
      int64_t least = names.empty() ? std::numeric_limits<int>::min() : 0;
      // The two signs are compared separately: a huge unsigned number read as int64_t could wrap
      // to a negative one, and a negative number cast to unsigned would look huge.
      if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(most)
                                 : j.get<int64_t>() < least || j.get<int64_t>() > most)
        return fmt::format("{} is not a value of the field (it takes {} to {})", j.dump(), least, most);
      v = static_cast<int>(j.get<int64_t>());
      return {};
    }
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      // A name stands for its position in the list, so reordering `names` changes what numbers in
      // existing files mean. The comparison is exact, including case.
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) {
          v = static_cast<int>(i);
          return {};
        }
      std::string all;
      for (auto n : names) all += (all.empty() ? "" : ", ") + std::string(n);
      return fmt::format("\"{}\" is not one of {}", s, all.empty() ? "the allowed numbers" : all);
    }
    return fmt::format("expects a name or a number, got {}", KindOf(j));
  });
}
void JsonFieldReader::Reference(std::string_view name, Object*& target, const RefType& type) {
  Read(name, [&](const Json& j) -> std::string {
    // An explicit null clears the reference, whereas an absent key never gets here and keeps the
    // field's default.
    if (j.is_null()) {
      target = nullptr;
      return {};
    }
    if (!j.is_string()) return fmt::format("expects a reference \"#Path\" or \"#Path:Type\", got {}", KindOf(j));
    std::string error;
    // The resolver may explain a failure through `error`; without an explanation, or without a
    // resolver, the generic "points to nothing" text is used.
    Object* o = resolve_ ? resolve_(j.get<std::string>(), error) : nullptr;
    if (!o) return error.empty() ? fmt::format("reference {} points to nothing", j.get<std::string>()) : error;
    // A reference to an object where a component is wanted picks the object's first such component.
    if (!type.accepts(o)) {
      if (auto* g = dynamic_cast<GameObject*>(o)) {
        // Components are tried in the object's own order, so when several fit the first one wins.
        // A path with ":Type" is the way to ask for a component by type.
        for (auto& c : g->Components())
          if (type.accepts(c.get())) {
            target = c.get();
            return {};
          }
      }
      return fmt::format("reference {} is not of the field's type", j.get<std::string>());
    }
    target = o;
    return {};
  });
}
void JsonFieldReader::AssetReference(std::string_view name, std::shared_ptr<Asset>& asset, const AssetType& type) {
  Read(name, [&](const Json& j) -> std::string {
    if (j.is_null()) {
      asset.reset();
      return {};
    }
    if (!j.is_string()) return fmt::format("expects an asset path, got {}", KindOf(j));
    std::string path = j.get<std::string>();
    // Load appends its own errors to the same list, so a longer list afterwards means the cause
    // has already been reported. The message added here then says which field wanted the asset;
    // with no new error it says "not found".
    size_t before = errors_.size();
    auto a = Assets::Load(path, &errors_);
    if (!a)
      return errors_.size() > before ? fmt::format("asset {} could not be loaded", path)
                                     : fmt::format("asset {} not found", path);
    // The asset is checked before the field changes, so one of the wrong type leaves the previous
    // asset in place.
    if (!type.accepts(a.get())) return fmt::format("asset {} is a {}, not what the field holds", path, a->TypeName());
    asset = a;
    return {};
  });
}
// True means a frame was pushed and the caller must balance it with EndRecord. On false, for an
// absent or mistyped value, nothing was pushed, and calling EndRecord would pop the enclosing
// frame.
bool JsonFieldReader::BeginRecord(std::string_view name) {
  std::string where;
  const Json* j = Take(name, where);
  if (!j) return false;
  if (!j->is_object()) {
    Error(where, fmt::format("expects an object, got {}", KindOf(*j)));
    return false;
  }
  stack_.push_back({j, where});
  return true;
}
void JsonFieldReader::EndRecord() {
  // Call this only after all fields of the record were visited, since whatever was not asked for
  // by then counts as unknown. That is how a misspelt key such as "sped" is caught instead of
  // silently leaving "speed" at its default.
  Frame f = std::move(stack_.back());
  stack_.pop_back();
  for (auto& [k, val] : f.node->items())
    if (std::find(f.seen.begin(), f.seen.end(), k) == f.seen.end()) Error(f.where + "." + k, "unknown field");
}
bool JsonFieldReader::BeginList(std::string_view name, size_t& count) {
  std::string where;
  const Json* j = Take(name, where);
  if (!j) return false;
  if (!j->is_array()) {
    Error(where, fmt::format("expects an array, got {}", KindOf(*j)));
    return false;
  }
  // `count` is set only on success. The caller then visits that many elements, and each visit
  // advances the frame through Take.
  count = j->size();
  stack_.push_back({j, where});
  return true;
}
// Unlike EndRecord there is nothing to check: array elements have no keys that could be misspelt.
void JsonFieldReader::EndList() { stack_.pop_back(); }

// Does for the outermost record what EndRecord does for nested ones, as that record is never
// closed. It belongs after the visit; `ignore` names the keys that are legitimate but are not read
// as fields.
void JsonFieldReader::ReportUnknownKeys(const std::vector<std::string>& ignore) {
  const Frame& f = stack_.front();
  if (!f.node->is_object()) return;
  for (auto& [k, val] : f.node->items()) {
    if (std::find(f.seen.begin(), f.seen.end(), k) != f.seen.end()) continue;
    if (std::find(ignore.begin(), ignore.end(), k) != ignore.end()) continue;
    Error(f.where + "." + k, "unknown field");
  }
}

// ---- writer --------------------------------------------------------------------------------------

JsonFieldWriter::JsonFieldWriter(Namer namer, bool forFile) : namer_(std::move(namer)), forFile_(forFile) {
  // The outermost object, which collects the top-level fields. Each open record or list adds one
  // value to stack_ and its name to names_, so names_ is always one shorter.
  stack_.push_back(Json::object());
}

// For a file, a colour becomes hex only if that loses nothing. 1.0 is exactly 255/255 and passes;
// 0.5 rounds to byte 128, and 128/255 is about 0.502, so the colour is written as four numbers.
// When not writing a file, hex is always used, clamped and rounded.
Json JsonFieldWriter::ColorJson(const Color& c) const {
  if (forFile_) {
    // "#RRGGBB" only holds whole bytes from 0 to 1; a file keeps every other colour as it is.
    for (float f : {c.r, c.g, c.b, c.a})
      if (!(f >= 0 && f <= 1) || static_cast<float>(Byte(f)) / 255.f != f) return Json::array({c.r, c.g, c.b, c.a});
  }
  return ColorToHex(c);
}

// The counterpart of the reader's Take: inside a list the name is dropped and the value appended,
// so elements must be written in the order they are to be read back.
void JsonFieldWriter::Put(std::string_view name, Json value) {
  Json& top = stack_.back();
  if (top.is_array()) top.push_back(std::move(value));
  else top[std::string(name)] = std::move(value);
}

void JsonFieldWriter::Value(std::string_view name, Vec2& v) { Put(name, Json::array({v.x, v.y})); }
void JsonFieldWriter::Value(std::string_view name, Vec3& v) { Put(name, Json::array({v.x, v.y, v.z})); }
void JsonFieldWriter::Value(std::string_view name, Vec4& v) { Put(name, Json::array({v.x, v.y, v.z, v.w})); }
void JsonFieldWriter::Value(std::string_view name, Quat& v) {
  Vec3 e = QuatToEuler(v);
  // Rounds to three decimals to hide noise from the quaternion conversion: 89.99998 * 1000 rounds
  // to 90000 and comes out as 90.
  auto r = [](float f) { return std::round(f * 1000.f) / 1000.f; };
  Put(name, Json::array({r(e.x), r(e.y), r(e.z)}));
}
void JsonFieldWriter::Value(std::string_view name, Color& v) { Put(name, ColorJson(v)); }
void JsonFieldWriter::Value(std::string_view name, Gradient& v) {
  Json ck = Json::array(), ak = Json::array();
  // A braced list made only of pairs that start with a text becomes a JSON object, so each key is
  // written as an object with named parts, the form the reader expects.
  for (auto& k : v.colorKeys) ck.push_back({{"color", ColorJson(k.color)}, {"time", k.time}});
  for (auto& k : v.alphaKeys) ak.push_back({{"alpha", k.alpha}, {"time", k.time}});
  Put(name, {{"colorKeys", ck}, {"alphaKeys", ak}});
}
void JsonFieldWriter::Value(std::string_view name, AnimationCurve& v) {
  Json keys = Json::array();
  for (auto& k : v.keys) keys.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
  Put(name, {{"keys", keys}});
}
void JsonFieldWriter::Enum(std::string_view name, int& v, const std::vector<std::string_view>& names) {
  // The name is preferred because it reads well in a file. A value without a name, or a field
  // without names, is written as its number instead of being lost.
  if (v >= 0 && static_cast<size_t>(v) < names.size()) Put(name, std::string(names[static_cast<size_t>(v)]));
  else Put(name, v);
}
void JsonFieldWriter::Reference(std::string_view name, Object*& target, const RefType&) {
  // The namer is called only for a real target, so it need not handle null from here.
  Put(name, target ? namer_(target) : Json(nullptr));
}
void JsonFieldWriter::AssetReference(std::string_view name, std::shared_ptr<Asset>& asset, const AssetType&) {
  Put(name, asset ? Json(asset->AssetPath()) : Json(nullptr));
}
// Starts a separate object and returns true, so a caller always goes on to write the fields and
// must close the record. The name is copied because it is needed only at EndRecord.
bool JsonFieldWriter::BeginRecord(std::string_view name) {
  names_.emplace_back(name);
  stack_.push_back(Json::object());
  return true;
}
void JsonFieldWriter::EndRecord() {
  // The finished value is moved out and popped first, so that Put sees the enclosing record or
  // list on top and stores the value there.
  Json v = std::move(stack_.back());
  stack_.pop_back();
  std::string n = std::move(names_.back());
  names_.pop_back();
  Put(n, std::move(v));
}
// The count parameter is left untouched: when writing, the caller's own number of elements stands.
bool JsonFieldWriter::BeginList(std::string_view name, size_t&) {
  names_.emplace_back(name);
  stack_.push_back(Json::array());
  return true;
}
// Closing a list is the same step as closing a record: the finished array goes into its parent
// under the saved name.
void JsonFieldWriter::EndList() { EndRecord(); }

Json FieldsToJson(Component& component) {
  JsonFieldWriter w([](Object* o) -> Json {
    std::string p = ReferencePath(o);
    // An object that cannot be named is written as null, not as an empty text, which the reader
    // would try to resolve as a path.
    return p.empty() ? Json(nullptr) : Json(p);
  });
  component.Visit(w);
  return w.Result();
}

}  // namespace engine
