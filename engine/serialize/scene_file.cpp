// Scene and template files (see scene_file.h).
// Sections: transform kinds · the builder (object records, components, fields, references, placed
// templates) · reading a file · SceneFile's front (Read, LoadInto, RegisterTransformKind, Write).
#include "engine/serialize/scene_file.h"

#include "engine/core/application.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/serialize/json_text.h"
#include "engine/serialize/json_visitors.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <typeindex>
#include <sstream>

namespace engine {

namespace {

// Deeper than any scene needs, and shallow enough that the recursive walks over a tree stay far
// from the end of the stack.
constexpr int kMaxObjectDepth = 64;

// Build reports every key that is neither listed here nor the key of a registered transform kind,
// and one error empties the whole read. A new record key must therefore be added here as well as
// handled in Build.
const std::vector<std::string> kObjectKeys = {"name",  "tag",   "layer",      "active",   "position",
                                              "euler", "scale", "components", "children", "template"};

// Created on first use, because kinds are registered from static initialisers whose order across
// source files is not fixed. The lookups below return pointers into this vector, so a later
// registration may leave an earlier pointer dangling.
std::vector<TransformKind>& Kinds() {
  static std::vector<TransformKind> kinds;
  return kinds;
}
const TransformKind* KindByKey(std::string_view key) {
  for (const TransformKind& k : Kinds())
    if (k.key == key) return &k;
  return nullptr;
}
// Matches the exact runtime class: a class derived from a registered kind is not found. Null means
// the transform has no key of its own in the file.
const TransformKind* KindOf(const Transform& t) {
  for (const TransformKind& k : Kinds())
    if (k.type == std::type_index(typeid(t))) return &k;
  return nullptr;
}
const TransformKind* KindByType(std::type_index type) {
  for (const TransformKind& k : Kinds())
    if (k.type == type) return &k;
  return nullptr;
}
// Extends the "position/euler/scale" list of an error message: with the one kind "rect" it gives
// "/rect", and with none an empty text.
std::string KindKeyList() {
  std::string out;
  for (const TransformKind& k : Kinds()) out += "/" + k.key;
  return out;
}
// The transform kind an object record asks for (the first registered key it holds), or none.
const TransformKind* KindOfRecord(const Json& j) {
  for (const TransformKind& k : Kinds())
    if (j.contains(k.key)) return &k;
  return nullptr;
}

// Template files being built right now, innermost last: a template that places itself, directly or
// through another, would otherwise recurse until the stack runs out.
std::vector<std::string>& TemplatesInProgress() {
  // Shared by all builders, since placing a template starts a nested read with its own Builder
  // that knows only its own file.
  static std::vector<std::string> paths;
  return paths;
}

// Field reading put off until the whole file is built. The pointers reach into the trees under
// construction and the parsed JSON, so both must outlive ApplyFields; ReadText holds them as
// locals.
struct PendingFields {
  Component* component;
  const Json* json;  // null for a transform: its fields come from the object record
  const Json* object;
  std::string where;
};

// Works in two passes over one file: Build creates the objects and components and queues their
// fields, then ApplyFields reads them. A reference may name an object that comes later in the
// file, so no field can be read before the last root is built.
class Builder {
 public:
  Builder(std::string file, std::vector<ContentError>& errors) : file_(std::move(file)), errors_(errors) {}

  // Returns null only when no object can be made, and always before anything is queued, so
  // pending_ never points into a dropped tree. Other mistakes are reported and the build goes on,
  // which lets one read list many of them. Roots have depth 1, so level 64 is still built and
  // level 65 is refused.
  std::unique_ptr<GameObject> Build(const Json& j, const std::string& parentPath, size_t index, int depth = 1) {
    if (depth > kMaxObjectDepth) {
      // Building, copying and destroying a tree all recurse through it.
      Error(parentPath, fmt::format("children nest deeper than {} levels", kMaxObjectDepth));
      return nullptr;
    }
    if (!j.is_object()) {
      Error(parentPath, fmt::format("object {} must be a JSON object", index));
      return nullptr;
    }
    std::string name = "GameObject";
    if (auto it = j.find("name"); it != j.end()) {
      if (it->is_string()) name = it->get<std::string>();
      else Error(parentPath, fmt::format("object {}: \"name\" must be a text", index));
    }
    // The path labels error messages: a record "Gun" under "Ship" becomes "Ship/Gun".
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    for (auto& [k, v] : j.items())
      if (std::find(kObjectKeys.begin(), kObjectKeys.end(), k) == kObjectKeys.end() && !KindByKey(k))
        Error(path, fmt::format("unknown key \"{}\"", k));

    std::unique_ptr<GameObject> g;
    if (auto it = j.find("template"); it != j.end()) {
      // A placed copy of a template: the record's keys override the copy's root (its name only when
      // given), its components patch the root's components of the same type (or are added), and its
      // children come after the template's own.
      g = Instantiated(*it, path);
      if (!g) return nullptr;
      if (j.contains("name")) g->SetName(name);
      // Without a "name" key the copy keeps the template's name, so the path is made again to
      // match the object that results.
      path = parentPath.empty() ? g->Name() : parentPath + "/" + g->Name();
      // The transform's class was settled when the template was built, and a record can only fill
      // in its fields. A kind key that does not fit the copied root is an error, not a conversion.
      if (const TransformKind* kind = KindOfRecord(j); kind && KindOf(g->transform()) != kind)
        Error(path, fmt::format("\"{}\" is given but the template's root has no {} transform", kind->key, kind->key));
    } else {
      std::unique_ptr<Transform> transform;
      // The kind must be known here, because the transform is handed to the object's constructor.
      if (const TransformKind* kind = KindOfRecord(j)) transform = kind->create();
      g = std::make_unique<GameObject>(name, std::move(transform));
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (it->is_string()) g->SetTag(it->get<std::string>());
      else Error(path, "\"tag\" must be a text");
    }
    // Only a non-negative whole number counts as unsigned in the parsed JSON, so -1 and 3.0 fall
    // through to the error, as does 32. For a text, a negative index means there is no layer of
    // that name.
    if (auto it = j.find("layer"); it != j.end()) {
      // As a 64-bit value: 4294967301 read as an int would wrap round to layer 5.
      if (it->is_number_unsigned() && it->get<uint64_t>() < 32) g->SetLayer(static_cast<int>(it->get<uint64_t>()));
      else if (it->is_string() && Layers::IndexOf(it->get<std::string>()) >= 0)
        g->SetLayer(Layers::IndexOf(it->get<std::string>()));
      else Error(path, fmt::format("\"layer\" must be 0-31 or a layer name, got {}", it->dump()));
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (it->is_boolean()) g->SetActive(it->get<bool>());
      else Error(path, "\"active\" must be true or false");
    }
    // A placed template keeps its root's pose unless the record gives one: visiting a UI root with no
    // anchored position would re-derive it from the copy's stale local position.
    const bool posed = j.contains("position") || j.contains("euler") || j.contains("scale") || KindOfRecord(j);
    // Queued ahead of the object's components and children, so fields are applied parent first and
    // transform before components.
    if (!j.contains("template") || posed) pending_.push_back({&g->transform(), nullptr, &j, path});

    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) {
        Error(path, "\"components\" must be an array");
      } else {
        for (size_t i = 0; i < it->size(); ++i) BuildComponent((*it)[i], path, i, j.contains("template"), *g);
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) {
        Error(path, "\"children\" must be an array");
      } else {
        for (size_t i = 0; i < it->size(); ++i)
          if (auto child = Build((*it)[i], path, i, depth + 1)) g->AddChild(std::move(child));
      }
    }
    return g;
  }

  // One record of an object's "components": a new component, or on a placed template the patch of
  // the root's component of the same type. Its fields are read once every object is built.
  void BuildComponent(const Json& cj, const std::string& path, size_t i, bool placed, GameObject& g) {
    // The type is not known yet, so messages point at the entry by index, such as
    // "Ship:components[2]". Once it is known, the queued fields use "Ship:Rigidbody".
    std::string where = fmt::format("{}:components[{}]", path, i);
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      Error(where, "a component needs a \"type\"");
      return;
    }
    std::string type = cj["type"].get<std::string>();
    // Asset types and types without a component factory are registered too, but cannot sit on an
    // object, so they count as unknown here.
    const TypeInfo* info = Types::Find(type);
    if (!info || info->isAsset || !info->createComponent) {
      Error(where, fmt::format("unknown component type \"{}\"", type));
      return;
    }
    // Every object already has its transform as component 0, and the loops here and in Write that
    // start at 1 rely on that. Letting a record add another would break them.
    if (info->type == std::type_index(typeid(Transform)) || KindByType(info->type)) {
      Error(where, fmt::format("the transform is set by the object's position/euler/scale{} keys", KindKeyList()));
      return;
    }
    Component* patched = nullptr;
    // The search starts after the transform and takes the first component of exactly this type. On
    // a placed template, two records of one type therefore both reach the same component; on a
    // plain object each record adds its own.
    if (placed) {
      for (size_t k = 1; k < g.Components().size() && !patched; ++k)
        if (Component* c = g.Components()[k].get(); std::type_index(typeid(*c)) == info->type) patched = c;
    }
    Component& c = patched ? *patched : g.AddComponent(Types::Create(*info));
    // Read here and not with the fields, which is why ApplyFields lists "enabled" among the keys
    // to ignore.
    if (auto en = cj.find("enabled"); en != cj.end()) {
      if (en->is_boolean()) c.SetEnabled(en->get<bool>());
      else Error(where + ".enabled", "expects true or false");
    }
    pending_.push_back({&c, &cj, nullptr, fmt::format("{}:{}", path, type)});
  }

  // Call once, after every root is built: `roots` is the whole range in which references are
  // looked up.
  void ApplyFields(const std::vector<GameObject*>& roots) {
    auto resolve = [&](std::string_view ref, std::string& error) -> Object* { return Resolve(roots, ref, error); };
    for (PendingFields& p : pending_) {
      // A JSON object is put together with the names the transform's Visit uses: {"euler":
      // [0,90,0]} is passed on as {"rotation": [0,90,0]}. Keys the record lacks stay out of it.
      if (!p.json) {
        // The transform's fields live on the object record under friendlier names.
        Json t = Json::object();
        if (auto it = p.object->find("position"); it != p.object->end()) t["position"] = *it;
        if (auto it = p.object->find("euler"); it != p.object->end()) t["rotation"] = *it;
        if (auto it = p.object->find("scale"); it != p.object->end()) t["scale"] = *it;
        if (const TransformKind* kind = KindOfRecord(*p.object)) {
          const Json& kj = (*p.object)[kind->key];
          if (!kj.is_object()) {
            Error(p.where, fmt::format("\"{}\" must be an object", kind->key));
          } else {
            // The kind's fields go flat beside position, rotation and scale, because a single
            // Visit reads them all. Checking against kind->fields also stops a key such as
            // "rotation" inside the kind's object from replacing the record's own, unless the kind
            // lists it.
            for (auto& [k, v] : kj.items()) {
              if (std::find(kind->fields.begin(), kind->fields.end(), k) == kind->fields.end())
                Error(p.where + "." + kind->key, fmt::format("unknown key \"{}\"", k));
              else t[k] = v;
            }
          }
        }
        // No ReportUnknownKeys for this reader: Build has checked the record's keys and the loop
        // above the kind's.
        JsonFieldReader r(t, file_, p.where, errors_, resolve);
        p.component->Visit(r);
        continue;
      }
      JsonFieldReader r(*p.json, file_, p.where, errors_, resolve);
      p.component->Visit(r);
      r.ReportUnknownKeys({"type", "enabled"});
    }
  }

 private:
  // "#Ship/Gun:Rigidbody" splits into type "Rigidbody", root "Ship" and the remaining path "Gun",
  // which is searched from that root's transform. Without a type the result is the object itself.
  // On failure it returns null and fills `error`.
  Object* Resolve(const std::vector<GameObject*>& roots, std::string_view ref, std::string& error) {
    if (ref.empty() || ref[0] != '#') {
      error = fmt::format("reference \"{}\" must start with # (\"#Path/To/Object\" or \"#Path:Type\")", ref);
      return nullptr;
    }
    ref.remove_prefix(1);
    std::string_view type;
    // The last colon separates the type, so an earlier colon stays part of the path.
    if (size_t colon = ref.rfind(':'); colon != std::string_view::npos) {
      type = ref.substr(colon + 1);
      ref = ref.substr(0, colon);
    }
    size_t slash = ref.find('/');
    std::string_view rootName = ref.substr(0, slash);
    GameObject* found = nullptr;
    // Roots may share a name: one that lacks the rest of the path is passed over and the next is
    // tried, and the first full match wins.
    for (GameObject* r : roots) {
      if (r->Name() != rootName) continue;
      if (slash == std::string_view::npos) {
        found = r;
      } else if (Transform* t = r->transform().Find(ref.substr(slash + 1))) {
        found = &t->gameObject();
      }
      if (found) break;
    }
    if (!found) {
      error = fmt::format("reference #{} points to nothing in this file", ref);
      return nullptr;
    }
    if (type.empty()) return found;
    const TypeInfo* info = Types::Find(type);
    if (!info) {
      error = fmt::format("reference #{}:{} names an unknown type", ref, type);
      return nullptr;
    }
    // Starts at component 0, so a reference can name the transform too. The type must match
    // exactly; a derived class does not answer to its base's name.
    for (auto& c : found->Components())
      if (Component* component = c.get(); std::type_index(typeid(*component)) == info->type) return component;
    error = fmt::format("reference #{}:{}: the object has no {}", ref, type, type);
    return nullptr;
  }

  // A copy of the template root at `ref` ("Game/Ship.json"), or null with an error.
  std::unique_ptr<GameObject> Instantiated(const Json& ref, const std::string& path) {
    if (!ref.is_string() || ref.get_ref<const std::string&>().empty()) {
      Error(path, fmt::format("\"template\" expects the path of a template file, got {}", ref.dump()));
      return nullptr;
    }
    const std::string file = ref.get<std::string>();
    auto& inProgress = TemplatesInProgress();
    // If A places B and B places A, A's builder puts "A" on the list before loading B, and B's
    // builder then finds it there. The comparison with file_ catches a file that places itself, as
    // its own name is not on the list yet.
    if (file == file_ || std::find(inProgress.begin(), inProgress.end(), file) != inProgress.end()) {
      Error(path, fmt::format("template \"{}\" places itself (directly or through another template)", file));
      return nullptr;
    }
    inProgress.push_back(file_);
    // Kept apart from errors_ at first, so that the message below can tell a file that failed to
    // read from one that read well but is no template.
    std::vector<ContentError> inner;
    auto asset = Assets::Load(file, &inner);
    // Must come off before any return, or a later placement of this file would be taken for a
    // cycle.
    inProgress.pop_back();
    for (auto& e : inner) errors_.push_back(e);
    auto* t = dynamic_cast<Template*>(asset.get());
    if (!t || !t->Root()) {
      Error(path, inner.empty() ? fmt::format("\"{}\" is not a template file", file)
                                : fmt::format("template \"{}\" could not be read (see above)", file));
      return nullptr;
    }
    // The loaded asset keeps its prototype; the record's overrides and patches go to this copy
    // alone.
    return CloneTree(*t->Root());
  }

  void Error(const std::string& where, const std::string& what) { errors_.push_back({file_, 0, where, what}); }

  std::string file_;
  std::vector<ContentError>& errors_;
  std::vector<PendingFields> pending_;
};

// The path is checked before the disk is touched; an empty problem text means it is acceptable.
bool ReadFile(const std::string& path, std::string& text, std::vector<ContentError>& errors) {
  if (std::string problem = ContentPathProblem(path); !problem.empty()) {
    errors.push_back({path, 0, "", problem});
    return false;
  }
  return ReadTextFile(Application::ContentDir() / path, path, text, errors);
}

}  // namespace

std::vector<std::unique_ptr<GameObject>> SceneFile::ReadText(const std::string& text, const std::string& path,
                                                             std::vector<ContentError>& errors) {
  std::vector<std::unique_ptr<GameObject>> roots;
  Json j;
  if (!ParseJsonText(text, path, j, errors)) return roots;
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    errors.push_back({path, 0, "", "a scene or template file holds {\"objects\": [...]}"});
    return roots;
  }
  // The caller's list may already hold errors, so success is judged by growth from this count and
  // not by emptiness.
  size_t before = errors.size();
  // "_generated" is the note a script leaves on the files it writes (who made it, where to edit).
  for (auto& [k, v] : j.items())
    if (k == "_generated") {
      if (!v.is_string()) errors.push_back({path, 0, "_generated", "expects a text (the script that writes this file)"});
    } else if (k != "objects") {
      errors.push_back({path, 0, "", fmt::format("unknown key \"{}\"", k)});
    }
  // The builder's queue points into `j` and into the trees in `roots`, so neither may be changed
  // or released before ApplyFields returns.
  Builder b(path, errors);
  const Json& objs = j["objects"];
  for (size_t i = 0; i < objs.size(); ++i)
    if (auto g = b.Build(objs[i], "", i)) roots.push_back(std::move(g));
  std::vector<GameObject*> raw;
  raw.reserve(roots.size());
  for (auto& r : roots) raw.push_back(r.get());
  b.ApplyFields(raw);
  if (errors.size() > before) roots.clear();  // nothing half-built escapes
  return roots;
}

// A file with an empty "objects" list also gives an empty result, so callers tell failure by the
// error count, as LoadInto does.
std::vector<std::unique_ptr<GameObject>> SceneFile::Read(const std::string& path, std::vector<ContentError>& errors) {
  std::string text;
  if (!ReadFile(path, text, errors)) return {};
  return ReadText(text, path, errors);
}

// The scene is not touched until the read has succeeded, so a broken file leaves it as it was.
bool SceneFile::LoadInto(Scene& scene, const std::string& path, std::vector<ContentError>& errors) {
  size_t before = errors.size();
  auto roots = Read(path, errors);
  if (errors.size() > before) return false;
  BuildInto(scene, std::move(roots));
  return true;
}

// Adopt takes each tree over and `built` remembers only these new roots, so objects already in the
// scene get no second OnEdited. BeginBuild and EndBuild must enclose the whole sequence.
void SceneFile::BuildInto(Scene& scene, std::vector<std::unique_ptr<GameObject>> roots) {
  scene.BeginBuild();
  std::vector<GameObject*> built;
  built.reserve(roots.size());
  for (auto& r : roots) built.push_back(&scene.Adopt(std::move(r)));
  // Editor-time reactions, once, with every object in place and before any creation hook.
  for (GameObject* g : built) {
    g->ForEachInHierarchy([](GameObject& o) {
      // Indexed, with the size read again each time, so an OnEdited that adds components neither
      // breaks the loop nor leaves the new ones out.
      for (size_t i = 0; i < o.Components().size(); ++i) o.Components()[i]->OnEdited();
    });
  }
  scene.EndBuild();
}

void SceneFile::RegisterTransformKind(TransformKind kind) {
  // Replaced in place, so the kind keeps its position in the order KindOfRecord searches.
  for (TransformKind& k : Kinds())
    if (k.key == kind.key) {
      k = std::move(kind);
      return;
    }
  Kinds().push_back(std::move(kind));
}

// The reverse of ReadText. Tag, layer, active and enabled are written only when they differ from
// the default. No "template" key is ever written: a placed copy comes out in full, with its
// components and children.
std::string SceneFile::Write(const std::vector<const GameObject*>& roots) {
  auto namer = [](Object* o) -> Json {
    std::string p = ReferencePath(o);
    return p.empty() ? Json(nullptr) : Json("#" + p);
  };
  // A std::function, so that the lambda can call itself for the children.
  std::function<Json(const GameObject&)> write = [&](const GameObject& g) {
    Json j;
    j["name"] = g.Name();
    if (g.Tag() != "Untagged") j["tag"] = g.Tag();
    if (g.Layer() != 0) j["layer"] = g.Layer();
    if (!g.ActiveSelf()) j["active"] = false;
    JsonFieldWriter tw(namer, true);
    g.transform().Visit(tw);
    Json t = tw.Result();
    // Undoes the renaming in ApplyFields: the visitor's "rotation" becomes the record's "euler".
    j["position"] = t["position"];
    j["euler"] = t["rotation"];
    j["scale"] = t["scale"];
    if (const TransformKind* kind = KindOf(g.transform())) {
      Json fields;
      // Indexing a missing key would create it as null, so each name in the kind's list must be a
      // field that its Visit writes.
      for (auto& k : kind->fields) fields[k] = t[k];
      j[kind->key] = fields;
    }
    Json comps = Json::array();
    // Component 0 is the transform, already written above under the object's own keys.
    for (size_t i = 1; i < g.Components().size(); ++i) {
      Component& c = *g.Components()[i];
      JsonFieldWriter w(namer, true);
      c.Visit(w);
      Json cj = w.Result();
      cj["type"] = c.TypeName();
      if (!c.Enabled()) cj["enabled"] = false;
      comps.push_back(cj);
    }
    if (!comps.empty()) j["components"] = comps;
    Json kids = Json::array();
    for (Transform* c : g.transform().Children()) kids.push_back(write(c->gameObject()));
    if (!kids.empty()) j["children"] = kids;
    return j;
  };
  Json objs = Json::array();
  for (const GameObject* r : roots) objs.push_back(write(*r));
  return Json{{"objects", objs}}.dump(2);
}

}  // namespace engine
