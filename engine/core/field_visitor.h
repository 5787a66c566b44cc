// The field visitor: every component and asset lists its fields once, in declared order, in
// `void Visit(FieldVisitor& v)`. The same list drives JSON loading, cloning, the scenario dump, the debug
// inspector and the gathering of owned events. A visitor either loads values into the fields
// (IsLoading) or reads them out.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Asset;

// What a Ref<T> field accepts: used to check the type of what a file points to.
struct RefType {
  const char* name;          // for messages
  bool (*accepts)(Object*);  // dynamic type test
};
template <class T>
const RefType& RefTypeOf() {
  static const RefType t{typeid(T).name(), [](Object* o) { return dynamic_cast<T*>(o) != nullptr; }};
  return t;
}

// What an AssetRef<T> field accepts.
struct AssetType {
  const char* name;
  bool (*accepts)(const Asset*);
};

// Names of an enum's values, for files and dumps; specialise EnumNames<E> to give them.
template <class E>
struct EnumNames {
  static std::vector<std::string_view> Get() { return {}; }
};

class FieldVisitor;
template <class T>
concept Visitable = requires(T& t, FieldVisitor& v) {
  t.Visit(v);
};
// A type that stands for a single value in files and dumps (an observable shows as its value).
template <class T>
concept ValueLike = requires(T& t, FieldVisitor& v, std::string_view n) {
  t.VisitAs(v, n);
};
// A type that files never hold but that visitors may want to find (events): it declares
// `static constexpr bool kOpaqueField = true;` and reaches visitors through Opaque().
template <class T>
concept OpaqueField = T::kOpaqueField;

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  // True when values flow from the visitor into the fields (loading, applying a clone).
  virtual bool IsLoading() const = 0;
  // True for visitors that must not meet stored values, which live in the store and not in the
  // object: a scene file being written (its reader would meet keys it rejects) and a clone being
  // taken (the copy, a loading visitor, skips them too, and the two lists must line up).
  virtual bool SkipsStoredValues() const { return false; }

  virtual void Value(std::string_view name, bool& v) = 0;
  virtual void Value(std::string_view name, int32_t& v) = 0;
  virtual void Value(std::string_view name, int64_t& v) = 0;
  virtual void Value(std::string_view name, uint32_t& v) = 0;
  virtual void Value(std::string_view name, float& v) = 0;
  virtual void Value(std::string_view name, double& v) = 0;
  virtual void Value(std::string_view name, std::string& v) = 0;
  virtual void Value(std::string_view name, Vec2& v) = 0;
  virtual void Value(std::string_view name, Vec3& v) = 0;
  virtual void Value(std::string_view name, Vec4& v) = 0;
  virtual void Value(std::string_view name, Quat& v) = 0;  // as Euler angles in files
  virtual void Value(std::string_view name, Color& v) = 0;
  virtual void Value(std::string_view name, Gradient& v) = 0;
  virtual void Value(std::string_view name, AnimationCurve& v) = 0;
  virtual void Value(std::string_view name, LayerMask& v) = 0;
  // An enum as its integer value, with the names the file may use instead.
  virtual void Enum(std::string_view name, int& v, const std::vector<std::string_view>& names) = 0;
  // A reference to an object or component; `target` is read and may be replaced.
  virtual void Reference(std::string_view name, Object*& target, const RefType& type) = 0;
  // A reference to an asset (a settings asset, a material, a font, a template) by its path.
  virtual void AssetReference(std::string_view name, std::shared_ptr<Asset>& asset, const AssetType& type) = 0;

  // A nested record; false skips it (the field is absent from a file being loaded).
  virtual bool BeginRecord(std::string_view name) = 0;
  virtual void EndRecord() = 0;
  // A list; `count` is the current size, and a loading visitor replaces it with the new size.
  virtual bool BeginList(std::string_view name, size_t& count) = 0;
  virtual void EndList() = 0;

  // A field the visitor need not understand (events, handles); the event gatherer looks for these.
  virtual void Opaque(std::string_view name, void* field, const std::type_info& type) {}

  // The one entry point components use.
  template <class T>
  void Field(std::string_view name, T& v);
};

// A visitor base that forwards every field kind to one generic case, `Derived::Any(name, value)`: a
// template over the value's type (enums arrive as int&, references as Object*&, assets as
// std::shared_ptr<Asset>&). A visitor then spells only the kinds it treats otherwise, as overrides;
// every kind it does not spell still compiles through Any, so Any must accept them all. Records and
// lists are entered and left as they are unless the visitor overrides those too.
template <class Derived>
class TypedFieldVisitor : public FieldVisitor {
 public:
  void Value(std::string_view n, bool& v) override { Self().Any(n, v); }
  void Value(std::string_view n, int32_t& v) override { Self().Any(n, v); }
  void Value(std::string_view n, int64_t& v) override { Self().Any(n, v); }
  void Value(std::string_view n, uint32_t& v) override { Self().Any(n, v); }
  void Value(std::string_view n, float& v) override { Self().Any(n, v); }
  void Value(std::string_view n, double& v) override { Self().Any(n, v); }
  void Value(std::string_view n, std::string& v) override { Self().Any(n, v); }
  void Value(std::string_view n, Vec2& v) override { Self().Any(n, v); }
  void Value(std::string_view n, Vec3& v) override { Self().Any(n, v); }
  void Value(std::string_view n, Vec4& v) override { Self().Any(n, v); }
  void Value(std::string_view n, Quat& v) override { Self().Any(n, v); }
  void Value(std::string_view n, Color& v) override { Self().Any(n, v); }
  void Value(std::string_view n, Gradient& v) override { Self().Any(n, v); }
  void Value(std::string_view n, AnimationCurve& v) override { Self().Any(n, v); }
  void Value(std::string_view n, LayerMask& v) override { Self().Any(n, v); }
  void Enum(std::string_view n, int& v, const std::vector<std::string_view>&) override { Self().Any(n, v); }
  void Reference(std::string_view n, Object*& target, const RefType&) override { Self().Any(n, target); }
  void AssetReference(std::string_view n, std::shared_ptr<Asset>& asset, const AssetType&) override { Self().Any(n, asset); }
  bool BeginRecord(std::string_view) override { return true; }
  void EndRecord() override {}
  bool BeginList(std::string_view, size_t&) override { return true; }
  void EndList() override {}

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

// The asset handle a component keeps: a shared pointer plus the static type.
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::shared_ptr<T> p) : ptr_(std::move(p)) {}
  T* Get() const { return ptr_.get(); }
  T* operator->() const { return ptr_.get(); }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  const std::shared_ptr<T>& Shared() const { return ptr_; }
  bool operator==(const AssetRef&) const = default;

 private:
  template <class>
  friend struct FieldDispatch;
  std::shared_ptr<T> ptr_;
};

template <class T>
const AssetType& AssetTypeOf();  // defined in asset.h (needs the Asset class)

template <class T>
struct FieldDispatch {
  static void Visit(FieldVisitor& v, std::string_view name, T& field) {
    if constexpr (std::is_enum_v<T>) {
      int i = static_cast<int>(field);
      v.Enum(name, i, EnumNames<T>::Get());
      field = static_cast<T>(i);
    } else if constexpr (OpaqueField<T>) {
      v.Opaque(name, &field, typeid(T));
    } else if constexpr (ValueLike<T>) {
      field.VisitAs(v, name);
    } else if constexpr (Visitable<T>) {
      if (v.BeginRecord(name)) {
        field.Visit(v);
        v.EndRecord();
      }
    } else {
      v.Value(name, field);
    }
  }
};

template <class T>
struct FieldDispatch<Ref<T>> {
  static void Visit(FieldVisitor& v, std::string_view name, Ref<T>& field) {
    Object* o = field.Get();
    Object* before = o;
    v.Reference(name, o, RefTypeOf<T>());
    if (o != before || (!o && field.IsSet())) field = o ? dynamic_cast<T*>(o) : nullptr;
  }
};

template <class T>
struct FieldDispatch<AssetRef<T>> {
  static void Visit(FieldVisitor& v, std::string_view name, AssetRef<T>& field) {
    std::shared_ptr<Asset> a = std::static_pointer_cast<Asset>(field.ptr_);
    v.AssetReference(name, a, AssetTypeOf<T>());
    field.ptr_ = std::dynamic_pointer_cast<T>(a);
  }
};

template <class T>
struct FieldDispatch<std::vector<T>> {
  static void Visit(FieldVisitor& v, std::string_view name, std::vector<T>& list) {
    size_t n = list.size();
    if (!v.BeginList(name, n)) return;
    if (v.IsLoading()) list.resize(n);
    for (size_t i = 0; i < list.size(); ++i) FieldDispatch<T>::Visit(v, {}, list[i]);
    v.EndList();
  }
};

// std::vector<bool> hands out proxies; visit it through plain bools.
template <>
struct FieldDispatch<std::vector<bool>> {
  static void Visit(FieldVisitor& v, std::string_view name, std::vector<bool>& list) {
    size_t n = list.size();
    if (!v.BeginList(name, n)) return;
    if (v.IsLoading()) list.resize(n);
    for (size_t i = 0; i < list.size(); ++i) {
      bool b = list[i];
      v.Value({}, b);
      list[i] = b;
    }
    v.EndList();
  }
};

template <class T>
void FieldVisitor::Field(std::string_view name, T& v) {
  FieldDispatch<T>::Visit(*this, name, v);
}

}  // namespace engine
