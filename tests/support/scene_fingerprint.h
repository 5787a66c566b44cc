// An exact picture of object trees in memory, for telling whether two reads of a scene built the
// same thing: every object's name, tag, layer and active flag, and every field of every component
// (the transform too) as its Visit lists it — floats as they are, colours as four floats, rotations
// as quaternions, references as the paths they point to. Writing a scene to text and comparing the
// texts would hide what the writer loses, because both sides would lose it alike.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/serialize/asset.h"
#include "engine/core/field_visitor.h"
#include "engine/serialize/json_visitors.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace scenetest {

using Json = nlohmann::json;

class FingerprintVisitor final : public engine::FieldVisitor {
 public:
  FingerprintVisitor() { stack_.push_back(Json::object()); }
  Json& Result() { return stack_.front(); }

  bool IsLoading() const override { return false; }
  void Value(std::string_view n, bool& v) override { Put(n, v); }
  void Value(std::string_view n, int32_t& v) override { Put(n, v); }
  void Value(std::string_view n, int64_t& v) override { Put(n, v); }
  void Value(std::string_view n, uint32_t& v) override { Put(n, v); }
  void Value(std::string_view n, float& v) override { Put(n, v); }
  void Value(std::string_view n, double& v) override { Put(n, v); }
  void Value(std::string_view n, std::string& v) override { Put(n, v); }
  void Value(std::string_view n, engine::Vec2& v) override { Put(n, {v.x, v.y}); }
  void Value(std::string_view n, engine::Vec3& v) override { Put(n, {v.x, v.y, v.z}); }
  void Value(std::string_view n, engine::Vec4& v) override { Put(n, {v.x, v.y, v.z, v.w}); }
  void Value(std::string_view n, engine::Quat& v) override { Put(n, {{"quat", {v.x, v.y, v.z, v.w}}}); }
  void Value(std::string_view n, engine::Color& v) override { Put(n, ColorJson(v)); }
  void Value(std::string_view n, engine::Gradient& v) override {
    Json c = Json::array(), a = Json::array();
    for (auto& k : v.colorKeys) c.push_back({ColorJson(k.color), k.time});
    for (auto& k : v.alphaKeys) a.push_back({k.alpha, k.time});
    Put(n, {{"colors", c}, {"alphas", a}});
  }
  void Value(std::string_view n, engine::AnimationCurve& v) override {
    Json keys = Json::array();
    for (auto& k : v.keys) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    Put(n, keys);
  }
  void Value(std::string_view n, engine::LayerMask& v) override { Put(n, v.value); }
  void Enum(std::string_view n, int& v, const std::vector<std::string_view>&) override { Put(n, v); }
  void Reference(std::string_view n, engine::Object*& target, const engine::RefType&) override {
    Put(n, target ? Json("ref " + engine::ReferencePath(target)) : Json(nullptr));
  }
  void AssetReference(std::string_view n, std::shared_ptr<engine::Asset>& a, const engine::AssetType&) override {
    Put(n, a ? Json("asset " + a->AssetPath()) : Json(nullptr));
  }
  bool BeginRecord(std::string_view n) override {
    names_.emplace_back(n);
    stack_.push_back(Json::object());
    return true;
  }
  void EndRecord() override {
    Json v = std::move(stack_.back());
    stack_.pop_back();
    std::string n = std::move(names_.back());
    names_.pop_back();
    Put(n, std::move(v));
  }
  bool BeginList(std::string_view n, size_t&) override {
    names_.emplace_back(n);
    stack_.push_back(Json::array());
    return true;
  }
  void EndList() override { EndRecord(); }

 private:
  static Json ColorJson(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }
  void Put(std::string_view n, Json v) {
    Json& top = stack_.back();
    if (top.is_array()) top.push_back(std::move(v));
    else top[std::string(n)] = std::move(v);
  }
  std::vector<Json> stack_;
  std::vector<std::string> names_;
};

inline Json Fingerprint(const engine::GameObject& g) {
  Json j;
  j["name"] = g.Name();
  j["tag"] = g.Tag();
  j["layer"] = g.Layer();
  j["active"] = g.ActiveSelf();
  Json comps = Json::array();
  for (const auto& c : g.Components()) {
    FingerprintVisitor v;
    c->Visit(v);
    comps.push_back({{"type", c->TypeName()}, {"enabled", c->Enabled()}, {"fields", v.Result()}});
  }
  j["components"] = comps;
  Json kids = Json::array();
  for (engine::Transform* t : g.transform().Children()) kids.push_back(Fingerprint(t->gameObject()));
  j["children"] = kids;
  return j;
}

inline Json Fingerprint(const std::vector<const engine::GameObject*>& roots) {
  Json all = Json::array();
  for (const engine::GameObject* r : roots) all.push_back(Fingerprint(*r));
  return all;
}

// Where `a` and `b` differ, or "" when they agree. Floats may differ in their last bits only, and
// rotations are the same when the quaternions are (q and -q are one rotation); Euler angles in a
// file are rounded, and near a pole two sets of them name the same turn.
inline std::string Difference(const Json& a, const Json& b, const std::string& at = "") {
  if (a.is_number() && b.is_number()) {
    double x = a.get<double>(), y = b.get<double>();
    if (std::fabs(x - y) <= 1e-5 * std::max(1.0, std::max(std::fabs(x), std::fabs(y)))) return {};
    return fmt::format("{}: {} against {}", at, a.dump(), b.dump());
  }
  if (a.type() != b.type()) return fmt::format("{}: {} against {}", at, a.dump(), b.dump());
  if (a.is_object()) {
    if (a.size() == 1 && a.contains("quat") && b.size() == 1 && b.contains("quat")) {
      const Json &p = a["quat"], &q = b["quat"];
      double dot = 0;
      for (size_t i = 0; i < 4; ++i) dot += p[i].get<double>() * q[i].get<double>();
      if (std::fabs(std::fabs(dot) - 1) <= 1e-5) return {};
      return fmt::format("{}: rotation {} against {}", at, p.dump(), q.dump());
    }
    for (auto& [k, v] : a.items()) {
      if (!b.contains(k)) return fmt::format("{}.{}: only on the first side", at, k);
      if (std::string d = Difference(v, b[k], at + "." + k); !d.empty()) return d;
    }
    for (auto& [k, v] : b.items())
      if (!a.contains(k)) return fmt::format("{}.{}: only on the second side", at, k);
    return {};
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return fmt::format("{}: {} elements against {}", at, a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
      if (std::string d = Difference(a[i], b[i], fmt::format("{}[{}]", at, i)); !d.empty()) return d;
    return {};
  }
  return a == b ? std::string() : fmt::format("{}: {} against {}", at, a.dump(), b.dump());
}

}  // namespace scenetest
