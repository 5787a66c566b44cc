// Field visitors between Visit lists and JSON: JsonFieldReader loads a JSON object into fields,
// JsonFieldWriter writes fields out. Formats: vectors as arrays; rotations as Euler angles [x, y, z];
// colours as "#RRGGBB(AA)" or [r, g, b(, a)]; gradients {"colorKeys": [{"color", "time"}],
// "alphaKeys": [{"alpha", "time"}]}; curves {"keys": [[time, value, inTangent, outTangent]]};
// layer masks as an integer or a list of layer names or numbers; enums by name or number;
// references "#Path/To/Object" or "#Path/To/Object:Type"; assets by their content path.
#pragma once

#include "engine/core/field_visitor.h"
#include "engine/serialize/content_error.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace engine {

using Json = nlohmann::json;

class JsonFieldReader final : public FieldVisitor {
 public:
  // `resolve` turns a "#..." reference into an object (or null with an error text).
  using Resolver = std::function<Object*(std::string_view ref, std::string& error)>;

  JsonFieldReader(const Json& record, std::string file, std::string where, std::vector<ContentError>& errors, Resolver resolve);
  // Reports keys of the top record that no field read ("ignore" lists keys the caller handled).
  void ReportUnknownKeys(const std::vector<std::string>& ignore);

  bool IsLoading() const override { return true; }
  void Value(std::string_view name, bool& v) override;
  void Value(std::string_view name, int32_t& v) override;
  void Value(std::string_view name, int64_t& v) override;
  void Value(std::string_view name, uint32_t& v) override;
  void Value(std::string_view name, float& v) override;
  void Value(std::string_view name, double& v) override;
  void Value(std::string_view name, std::string& v) override;
  void Value(std::string_view name, Vec2& v) override;
  void Value(std::string_view name, Vec3& v) override;
  void Value(std::string_view name, Vec4& v) override;
  void Value(std::string_view name, Quat& v) override;
  void Value(std::string_view name, Color& v) override;
  void Value(std::string_view name, Gradient& v) override;
  void Value(std::string_view name, AnimationCurve& v) override;
  void Value(std::string_view name, LayerMask& v) override;
  void Enum(std::string_view name, int& v, const std::vector<std::string_view>& names) override;
  void Reference(std::string_view name, Object*& target, const RefType& type) override;
  void AssetReference(std::string_view name, std::shared_ptr<Asset>& asset, const AssetType& type) override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;
  bool BeginList(std::string_view name, size_t& count) override;
  void EndList() override;

 private:
  struct Frame {
    const Json* node;
    std::string where;
    size_t next = 0;  // next element of a list
    std::vector<std::string> seen;
  };
  const Json* Take(std::string_view name, std::string& where);
  void Error(const std::string& where, const std::string& what);
  template <class F>
  void Read(std::string_view name, F&& fn);

  std::vector<Frame> stack_;
  std::string file_;
  std::vector<ContentError>& errors_;
  Resolver resolve_;
};

class JsonFieldWriter final : public TypedFieldVisitor<JsonFieldWriter> {
 public:
  // `name` turns a referenced object into its text ("#Path:Type" in files, "Path:Type" in dumps).
  // `forFile`: the result becomes a scene file, which must read back as what was written (colours
  // that are not whole bytes stay exact, stored values stay out).
  using Namer = std::function<Json(Object*)>;
  explicit JsonFieldWriter(Namer namer, bool forFile = false);
  Json& Result() { return stack_.front(); }

  bool IsLoading() const override { return false; }
  bool SkipsStoredValues() const override { return forFile_; }
  // Numbers, truth values and texts go as they are; every other kind has its own form below.
  template <class T>
  void Any(std::string_view name, T& v) {
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) Put(name, v);
  }
  void Value(std::string_view name, Vec2& v) override;
  void Value(std::string_view name, Vec3& v) override;
  void Value(std::string_view name, Vec4& v) override;
  void Value(std::string_view name, Quat& v) override;
  void Value(std::string_view name, Color& v) override;
  void Value(std::string_view name, Gradient& v) override;
  void Value(std::string_view name, AnimationCurve& v) override;
  void Value(std::string_view name, LayerMask& v) override { Put(name, v.value); }
  void Enum(std::string_view name, int& v, const std::vector<std::string_view>& names) override;
  void Reference(std::string_view name, Object*& target, const RefType& type) override;
  void AssetReference(std::string_view name, std::shared_ptr<Asset>& asset, const AssetType& type) override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;
  bool BeginList(std::string_view name, size_t& count) override;
  void EndList() override;

 private:
  void Put(std::string_view name, Json value);
  Json ColorJson(const Color& c) const;
  std::vector<Json> stack_;
  std::vector<std::string> names_;
  Namer namer_;
  bool forFile_ = false;
};

// JSON text of a colour: "#RRGGBB" or "#RRGGBBAA".
std::string ColorToHex(const Color& c);
bool ParseColor(const Json& j, Color& out);

// The path of an object or component for files and dumps: "Root/Child" or "Root/Child:Type".
std::string ReferencePath(Object* o);

// Every field of a component as JSON (the dump's "fields"): references as their paths, or null.
Json FieldsToJson(class Component& component);

}  // namespace engine
