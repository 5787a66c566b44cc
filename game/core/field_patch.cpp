/*
 * Gets or sets one bool field of a component by letting the component's own Visit present its
 * fields to a small visitor. SetBool poses as a loading pass, so the matching field takes the new
 * value; GetBool poses as a reading pass and copies the field out. Both return whether a bool of
 * that name turned up. The lookup at the end finds a component by type name, so its result can be
 * passed to either.
 */
#include "game/core/field_patch.h"

#include "engine/core/game_object.h"
#include "engine/serialize/field_visitor.h"

namespace {

// Reaches one flag field: a loading visitor that changes it and hands every other field back
// untouched, or a reading one that copies it out.
class OneFlagField final : public engine::FieldVisitor {
 public:
  // Keeps a view and a reference, not copies: both must outlive the Visit call.
  OneFlagField(std::string_view name, bool& value, bool write) : name_(name), value_(value), write_(write) {}
  bool done = false;

  bool IsLoading() const override { return write_; }
  void Value(std::string_view n, bool& v) override {
    if (n != name_) return;
    if (write_) v = value_;
    else value_ = v;
    done = true;
  }
  // A field with the right name but another type lands in one of these empty overloads, so done
  // stays false.
  void Value(std::string_view, engine::Gradient&) override {}
  void Value(std::string_view, int32_t&) override {}
  void Value(std::string_view, int64_t&) override {}
  void Value(std::string_view, uint32_t&) override {}
  void Value(std::string_view, float&) override {}
  void Value(std::string_view, double&) override {}
  void Value(std::string_view, std::string&) override {}
  void Value(std::string_view, engine::Vec2&) override {}
  void Value(std::string_view, engine::Vec3&) override {}
  void Value(std::string_view, engine::Vec4&) override {}
  void Value(std::string_view, engine::Quat&) override {}
  void Value(std::string_view, engine::Color&) override {}
  void Value(std::string_view, engine::AnimationCurve&) override {}
  void Value(std::string_view, engine::LayerMask&) override {}
  void Enum(std::string_view, int&, const std::vector<std::string_view>&) override {}
  void Reference(std::string_view, engine::Object*&, const engine::RefType&) override {}
  void AssetReference(std::string_view, std::shared_ptr<engine::Asset>&, const engine::AssetType&) override {}
  // Records and lists are skipped: "absent from the file", so they keep their values.
  bool BeginRecord(std::string_view) override { return false; }
  void EndRecord() override {}
  bool BeginList(std::string_view, size_t&) override { return false; }
  void EndList() override {}

 private:
  std::string_view name_;
  bool& value_;
  bool write_;
};

}  // namespace

namespace field_patch {

bool SetBool(engine::Component& component, std::string_view name, bool value) {
  OneFlagField field(name, value, true);
  component.Visit(field);
  return field.done;
}

// When no field matches, `value` keeps what the caller put in it.
bool GetBool(engine::Component& component, std::string_view name, bool& value) {
  OneFlagField field(name, value, false);
  component.Visit(field);
  return field.done;
}

}  // namespace field_patch

// The component stays owned by the object; the pointer is only borrowed.
engine::Component* FindComponentByTypeName(const engine::GameObject& object, std::string_view typeName) {
  for (const auto& c : object.Components())
    if (c->TypeName() == typeName) return c.get();
  return nullptr;
}
