// Cloning by the Visit lists: the original's fields are captured onto a tape, then applied to a fresh
// copy in the same order; references into the copied tree are remapped on the way.
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/serialize/scene_file.h"

#include <unordered_map>
#include <variant>

namespace engine {
namespace {

using Cell = std::variant<bool, int32_t, int64_t, uint32_t, float, double, std::string, Vec2, Vec3, Vec4, Quat, Color, Gradient,
                          AnimationCurve, LayerMask, Object*, std::shared_ptr<Asset>, size_t>;

// Writes each visited value as one cell, in visiting order and without its name. A list puts its
// count ahead of what is visited after it, so a list of three numbers becomes four cells: 3, then
// the numbers.
class Capture final : public TypedFieldVisitor<Capture> {
 public:
  explicit Capture(std::vector<Cell>& tape) : tape_(tape) {}
  bool IsLoading() const override { return false; }
  bool SkipsStoredValues() const override { return true; }
  template <class T>
  void Any(std::string_view, T& v) {
    tape_.emplace_back(v);
  }
  bool BeginList(std::string_view, size_t& count) override {
    tape_.emplace_back(count);
    return true;
  }

 private:
  std::vector<Cell>& tape_;
};

// Plays a tape back into the copy purely by position. It holds references to the tape and the map,
// so both must outlive it.
class Apply final : public TypedFieldVisitor<Apply> {
 public:
  Apply(const std::vector<Cell>& tape, const std::unordered_map<Object*, Object*>& remap) : tape_(tape), remap_(remap) {}
  bool IsLoading() const override { return true; }
  template <class T>
  void Any(std::string_view, T& v) {
    // The copy has the same Visit list as the original, so the tape lines up cell by cell.
    if (pos_ < tape_.size())
      if (auto* p = std::get_if<T>(&tape_[pos_])) v = *p;
    // Advances even when the cell is missing or of another type: that field keeps the value it
    // had, and the ones after it still meet their own cells.
    ++pos_;
  }
  // A pointer into the copied tree is swapped for its counterpart. One that leads outside the tree
  // is not in the map and stays shared with the original; null stays null.
  void Reference(std::string_view name, Object*& t, const RefType&) override {
    Object* o = nullptr;
    Any(name, o);
    auto it = remap_.find(o);
    t = it != remap_.end() ? it->second : o;
  }
  bool BeginList(std::string_view name, size_t& count) override {
    Any(name, count);
    return true;
  }

 private:
  const std::vector<Cell>& tape_;
  const std::unordered_map<Object*, Object*>& remap_;
  size_t pos_ = 0;
};

std::unique_ptr<Component> NewOfSameType(const Component& c) {
  const TypeInfo* info = c.Type();
  return info ? Types::Create(*info) : nullptr;
}

struct Pair {
  Component* from;
  Component* to;
};

// Builds the bare structure only: objects, components and hierarchy, with no Visit fields copied
// yet. On the way it records every original and its copy in remap, and the component pairs still
// to be filled in pairs.
std::unique_ptr<GameObject> Mirror(const GameObject& src, std::unordered_map<Object*, Object*>& remap, std::vector<Pair>& pairs) {
  std::unique_ptr<Component> t = NewOfSameType(src.transform());
  std::unique_ptr<Transform> tr(dynamic_cast<Transform*>(t.release()));
  auto dst = std::make_unique<GameObject>(src.Name(), std::move(tr));
  dst->SetTag(src.Tag());
  dst->SetLayer(src.Layer());
  dst->SetActive(src.ActiveSelf());
  remap[const_cast<GameObject*>(&src)] = dst.get();
  remap[&src.transform()] = &dst->transform();
  pairs.push_back({&src.transform(), &dst->transform()});
  // Starts at 1 because the transform is the first component, and the copy's was already made and
  // paired above.
  for (size_t i = 1; i < src.Components().size(); ++i) {
    Component* c = src.Components()[i].get();
    std::unique_ptr<Component> copy = NewOfSameType(*c);
    if (!copy) {
      Log::Error(fmt::format("Instantiate: component type {} is not registered and is left out of the copy", typeid(*c).name()),
                 &src);
      continue;
    }
    copy->SetEnabled(c->Enabled());
    Component& added = dst->AddComponent(std::move(copy));
    remap[c] = &added;
    pairs.push_back({c, &added});
  }
  for (Transform* child : src.transform().Children()) dst->AddChild(Mirror(child->gameObject(), remap, pairs));
  return dst;
}

}  // namespace

std::unique_ptr<GameObject> CloneTree(const GameObject& original) {
  std::unordered_map<Object*, Object*> remap;
  remap.reserve(256);
  std::vector<Pair> pairs;
  pairs.reserve(128);
  auto root = Mirror(original, remap, pairs);
  std::vector<Cell> tape;
  tape.reserve(32);
  // Fields are copied only once the whole tree is mirrored, so a reference from the root to a
  // component deep in a child already has its counterpart in remap. Each pair starts with an empty
  // tape, as Apply reads from cell 0.
  for (const Pair& p : pairs) {
    tape.clear();
    Capture cap(tape);
    p.from->Visit(cap);
    Apply apply(tape, remap);
    p.to->Visit(apply);
  }
  return root;
}

GameObject& Instantiate(const GameObject& original, Transform* parent) {
  Scene& scene = Scene::Active();
  return scene.Adopt(CloneTree(original), parent, false);
}

// The clone arrives with the original's transform fields. The given pose replaces them after
// adoption, when the parent is already set.
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  Scene& scene = Scene::Active();
  // The pose must be in place before the copy's creation hooks run.
  scene.BeginBuild();
  GameObject& g = scene.Adopt(CloneTree(original), parent, false);
  g.transform().SetPositionAndRotation(position, rotation);
  scene.EndBuild();
  return g;
}

}  // namespace engine
