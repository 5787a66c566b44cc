// Scenario files: reading and playing them.
// Sections: reading (step kinds, prefs, the file) · playing (the screen point of an object, the due
// steps, each step's action).
#include "app/scenario.h"

#include "app/app_options.h"
#include "app/dump.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/serialize/json_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"

#include <SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

using Json = nlohmann::json;

namespace {

// The order must match StepKind: StepKindName indexes this table with the enum's value, and
// ParseStep looks up a step's action among the same words.
constexpr const char* kStepKeys[] = {"tap", "press", "release", "pointer", "stick", "key", "call", "dump"};
// ParsePointerStep casts the index of the matching word straight to engine::TouchPhase, so the
// order must follow that enum. Its loop counts to 5, the length of this table.
constexpr const char* kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};

// Names a JSON value's type for messages where the type is what went wrong. Range and format
// problems print the value itself with dump() instead.
const char* KindOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    default: return "something else";
  }
}

// The type test has to come first, since get<double>() throws on a value that is no number.
bool IsFiniteNumber(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// Collects the first problem with its place; later checks of the same parse are skipped.
struct Problems {
  // Prefix of each message: the scenario's file as the caller named it.
  std::string file;
  std::string error;
  // Returns false in every case, so a check can record its problem and leave in one `return
  // p.Fail(...)`. With file "run.json", place "steps[3].at" and a text, the message reads
  // "run.json: steps[3].at: text"; an empty place drops the middle part.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = where.empty() ? fmt::format("{}: {}", file, what) : fmt::format("{}: {}: {}", file, where, what);
    return false;
  }
};

// True when the number can be narrowed to float: casting a double beyond float's range is
// undefined. 1e39 is refused, and so is NaN, because the comparison is then false.
bool IsFloat(const Json& j) { return j.is_number() && std::fabs(j.get<double>()) <= std::numeric_limits<float>::max(); }

// Takes exactly two numbers, each within float's range. `out` is written only after both have
// passed, so a failed read leaves it as it was.
bool ReadVec2(const Json& j, engine::Vec2& out) {
  if (!j.is_array() || j.size() != 2 || !IsFloat(j[0]) || !IsFloat(j[1])) return false;
  out = engine::Vec2(static_cast<float>(j[0].get<double>()), static_cast<float>(j[1].get<double>()));
  return true;
}

// Appends to `out` and stops at the first entry that is not a non-empty text, leaving the earlier
// ones in place; callers give up the whole parse then. An empty list is accepted and means every
// object, as a missing one does.
bool ReadPatterns(const Json& j, std::vector<std::string>& out) {
  if (!j.is_array()) return false;
  for (auto& e : j) {
    if (!e.is_string() || e.get_ref<const std::string&>().empty()) return false;
    out.push_back(e.get<std::string>());
  }
  return true;
}

// "Type.Method" or "Path:Type.Method". A type name may hold "::" (namespaced types), so the path ends
// at the first single colon.
bool SplitCall(const std::string& text, std::string& path, std::string& type, std::string& method) {
  // The last dot splits off the method, so dots earlier in the path do no harm:
  // "Canvas/v1.2:Menu.Open" gives path "Canvas/v1.2", type "Menu", method "Open". A dot at either
  // end would leave a part empty and is refused.
  size_t dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return false;
  method = text.substr(dot + 1);
  std::string target = text.substr(0, dot);
  size_t colon = std::string::npos;
  for (size_t i = 0; i < target.size(); ++i) {
    // "UI:game::Menu" stops at index 2 and gives path "UI" and type "game::Menu". In "game::Menu"
    // the pair at 4 and 5 is stepped over, no single colon is found, and the whole text is the
    // type.
    if (target[i] != ':') continue;
    if (i + 1 < target.size() && target[i + 1] == ':') {
      ++i;
      continue;
    }
    colon = i;
    break;
  }
  if (colon == std::string::npos) {
    path.clear();
    type = target;
  } else {
    path = target.substr(0, colon);
    type = target.substr(colon + 1);
    // ":Menu.Open" must fail here: an empty path in a call step means "search the whole scene", so
    // it would quietly change what the step does.
    if (path.empty()) return false;
  }
  // Catches a path with nothing between its colon and the dot, as in "Path:.Open".
  return !type.empty();
}

// {"pointer": [x, y], "phase": "Began"}, or the long form {"pointer": {"pixels": [x, y], "phase": ...}}.
bool ParsePointerStep(const Json& j, const Json& v, const std::string& where, const std::string& aw, ScenarioStep& step,
                      Problems& p) {
  step.kind = StepKind::Pointer;
  const Json* pixels = &v;
  // Looked up with contains() first, because operator[] on a const object must not be given a
  // missing key. Null here means no phase was found beside "pointer".
  const Json* phase = j.contains("phase") ? &j["phase"] : nullptr;
  if (v.is_object()) {
    // The long form {"pixels": [x, y], "phase": "Began"} is accepted too.
    for (auto& [k, e] : v.items())
      if (k != "pixels" && k != "phase")
        return p.Fail(aw, fmt::format("unknown key \"{}\" (expects \"pixels\" and \"phase\")", k));
    if (!v.contains("pixels")) return p.Fail(aw, "needs \"pixels\": [x, y]");
    pixels = &v["pixels"];
    // A phase inside the long form wins over one written beside "pointer".
    if (v.contains("phase")) phase = &v["phase"];
  }
  if (!ReadVec2(*pixels, step.vector))
    return p.Fail(aw, fmt::format("expects pixels [x, y] from the bottom-left corner, got {}", pixels->dump()));
  if (!phase) return p.Fail(where, "a pointer step needs a \"phase\" (Began, Moved, Stationary, Ended or Canceled)");
  // Stays false for a phase that is not a text as well as for a misspelt one, so both end in the
  // same message below. The comparison is case-sensitive.
  bool known = false;
  if (phase->is_string()) {
    for (int i = 0; i < 5; ++i)
      if (phase->get_ref<const std::string&>() == kPhases[i]) {
        step.phase = static_cast<engine::TouchPhase>(i);
        known = true;
      }
  }
  if (!known)
    return p.Fail(where + ".phase", fmt::format("expects Began, Moved, Stationary, Ended or Canceled, got {}", phase->dump()));
  return true;
}

bool ParseKeyStep(const Json& v, const std::string& aw, ScenarioStep& step, Problems& p) {
  step.kind = StepKind::Key;
  if (!v.is_string() || v.get_ref<const std::string&>().empty())
    return p.Fail(aw, fmt::format("expects a key name (\"G\", \"Escape\", \"Space\"), got {}", KindOf(v)));
  // Keys go by the names the window gives them, so a step presses exactly what a player's key does;
  // a misspelt name would otherwise press a key no code ever asks for.
  SDL_Keycode code = SDL_GetKeyFromName(v.get_ref<const std::string&>().c_str());
  if (code == SDLK_UNKNOWN)
    return p.Fail(
        aw, fmt::format("unknown key {} (keys are named as on the keyboard: \"G\", \"Escape\", \"Space\", \"Left\", \"F1\")",
                        v.dump()));
  step.key = SDL_GetKeyName(code);  // "g" and "G" both press "G"
  return true;
}

// Checks the type and the method while the file is read, so a misspelt name fails before any step
// plays; the types must be registered by then. Whether the object or component exists is only
// known when the step runs, and Apply checks that.
bool ParseCallStep(const Json& v, const std::string& aw, ScenarioStep& step, Problems& p) {
  step.kind = StepKind::Call;
  if (!v.is_string()) return p.Fail(aw, fmt::format("expects \"Type.Method\" or \"Path:Type.Method\", got {}", KindOf(v)));
  const std::string& text = v.get_ref<const std::string&>();
  if (!SplitCall(text, step.target, step.type, step.method))
    return p.Fail(aw, fmt::format("\"{}\" is not \"Type.Method\" or \"Path:Type.Method\"", text));
  const engine::TypeInfo* info = engine::Types::Find(step.type);
  // Asset types sit in the same registry but cannot be attached to an object, so they count as
  // unknown here.
  if (!info || info->isAsset) return p.Fail(aw, fmt::format("unknown component type \"{}\"", step.type));
  if (!info->methods.count(step.method)) {
    std::string names;
    for (auto& [name, fn] : info->methods) names += (names.empty() ? "" : ", ") + name;
    return p.Fail(aw, fmt::format("{} has no registered method \"{}\" ({})", step.type, step.method,
                                  names.empty() ? "it registers none" : "it has " + names));
  }
  return true;
}

bool ParseDumpStep(const Json& j, const Json& v, const std::string& where, const std::string& aw, ScenarioStep& step,
                   Problems& p) {
  step.kind = StepKind::Dump;
  if (!v.is_string() || v.get_ref<const std::string&>().empty())
    return p.Fail(aw, fmt::format("expects the snapshot's name, got {}", KindOf(v)));
  step.name = v.get<std::string>();
  if (step.name == "final") return p.Fail(aw, "\"final\" is the name of the snapshot taken at the end: choose another");
  // Without "objects" the list stays empty, which stands for every object.
  if (j.contains("objects") && !ReadPatterns(j["objects"], step.objects))
    return p.Fail(where + ".objects", "expects a list of object path patterns (\"**/Ship\")");
  return true;
}

// Checks run in a fixed order: the time, the single action, the action's value, the finger, then
// leftover keys. The first problem ends the step, and with it the whole parse.
bool ParseStep(const Json& j, size_t index, ScenarioStep& step, Problems& p) {
  const std::string where = fmt::format("steps[{}]", index);
  if (!j.is_object())
    return p.Fail(where, fmt::format("a step is an object like {{\"at\": 1, \"tap\": \"Path\"}}, got {}", KindOf(j)));
  // The place in the file is kept because ParseScenario sorts the steps by time afterwards, while
  // messages must still point at the entry as written.
  step.index = index;

  auto at = j.find("at");
  if (at == j.end()) return p.Fail(where, "needs \"at\": the time of the step in seconds");
  if (!IsFiniteNumber(*at) || at->get<double>() < 0)
    return p.Fail(where + ".at", fmt::format("expects seconds (a number >= 0), got {}", at->dump()));
  step.at = at->get<double>();

  const char* action = nullptr;
  // Goes through all the action words rather than stopping at the first hit, so {"at": 1, "tap":
  // "A", "key": "G"} is refused instead of silently losing one of its actions.
  for (const char* k : kStepKeys) {
    if (!j.contains(k)) continue;
    if (action) return p.Fail(where, fmt::format("holds two actions, \"{}\" and \"{}\": give each its own step", action, k));
    action = k;
  }
  // With no known action, a key other than "at" is taken for a misspelt one: {"at": 1, "jump":
  // "A"} reports unknown step "jump", while {"at": 1} alone reports that there is no action.
  if (!action) {
    for (auto& [k, v] : j.items())
      if (k != "at")
        return p.Fail(
            where, fmt::format("unknown step \"{}\" (a step is one of tap, press, release, pointer, stick, key, call, dump)", k));
    return p.Fail(where, "has no action (one of tap, press, release, pointer, stick, key, call, dump)");
  }
  const std::string a = action;
  const std::string aw = where + "." + a;
  const Json& v = j[a];
  // Each branch below adds the extra keys its action understands; the last loop refuses whatever
  // is not listed. A new optional key has to be added here too, or files using it are rejected.
  std::vector<std::string> allowed = {"at", a};

  if (a == "tap" || a == "press" || a == "release") {
    step.kind = a == "tap" ? StepKind::Tap : a == "press" ? StepKind::Press : StepKind::Release;
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
      return p.Fail(aw, fmt::format("expects the path of an object (\"Canvas/Menu/Button\"), got {}", KindOf(v)));
    step.target = v.get<std::string>();
    allowed.push_back("finger");
  } else if (a == "pointer") {
    if (!ParsePointerStep(j, v, where, aw, step, p)) return false;
    allowed.push_back("phase");
    allowed.push_back("finger");
  } else if (a == "stick") {
    step.kind = StepKind::Stick;
    // Null sets the release flag and leaves the vector at zero; Apply looks at the flag, so null
    // and [0, 0] differ: the second still holds the stick, centred.
    if (v.is_null()) step.release = true;
    else if (!ReadVec2(v, step.vector))
      return p.Fail(aw, fmt::format("expects a direction [x, y] (or null to let go), got {}", v.dump()));
  } else if (a == "key") {
    if (!ParseKeyStep(v, aw, step, p)) return false;
  } else if (a == "call") {
    if (!ParseCallStep(v, aw, step, p)) return false;
  } else {  // dump
    if (!ParseDumpStep(j, v, where, aw, step, p)) return false;
    allowed.push_back("objects");
  }

  // The value is checked before it is known whether this action takes a finger. In a stick step,
  // 12 is reported as out of range and 1 as an unknown key.
  if (j.contains("finger")) {
    const Json& f = j["finger"];
    if (!f.is_number_integer() || f.get<int64_t>() < 0 || f.get<int64_t>() > 9)
      return p.Fail(where + ".finger", fmt::format("expects a finger number 0-9, got {}", f.dump()));
    step.finger = f.get<int>();
  }
  for (auto& [k, e] : j.items())
    if (std::find(allowed.begin(), allowed.end(), k) == allowed.end())
      return p.Fail(where, fmt::format("unknown key \"{}\" in a {} step", k, a));
  return true;
}

// The stored kind follows the way the value is written: 500 becomes an Int, 500.0 a Float, true an
// Int of 1. Only the value field belonging to that kind is set.
bool ParsePref(const std::string& key, const Json& v, engine::PrefEntry& e, Problems& p) {
  e.key = key;
  if (v.is_boolean()) {
    e.kind = engine::PrefKind::Int;
    e.intValue = v.get<bool>() ? 1 : 0;
  } else if (v.is_number_integer() || v.is_number_unsigned()) {
    // Unsigned values are compared in their own type: read as int64_t, 18446744073709551615 would
    // turn into -1 and pass. 2147483647 is the largest integer accepted and 2147483648 fails.
    if (v.is_number_unsigned()
            ? v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
            : (v.get<int64_t>() < std::numeric_limits<int32_t>::min() || v.get<int64_t>() > std::numeric_limits<int32_t>::max()))
      return p.Fail("prefs." + key, fmt::format("{} does not fit a 32-bit stored integer", v.dump()));
    e.kind = engine::PrefKind::Int;
    e.intValue = v.get<int32_t>();
  } else if (v.is_number_float()) {
    // Beyond a float's range the store would hold an infinity (and the cast is undefined).
    if (!(std::fabs(v.get<double>()) <= std::numeric_limits<float>::max()))
      return p.Fail("prefs." + key, fmt::format("{} does not fit a stored float (at most {:g} either way)", v.dump(),
                                                std::numeric_limits<float>::max()));
    e.kind = engine::PrefKind::Float;
    e.floatValue = static_cast<float>(v.get<double>());
  } else if (v.is_string()) {
    e.kind = engine::PrefKind::Text;
    e.textValue = v.get<std::string>();
  } else {
    return p.Fail("prefs." + key, fmt::format("expects an integer, a number, a text or true/false, got {}", KindOf(v)));
  }
  return true;
}

}  // namespace

const char* StepKindName(StepKind kind) { return kStepKeys[static_cast<int>(kind)]; }

bool Scenario::HasDumpSteps() const {
  return std::any_of(steps.begin(), steps.end(), [](const ScenarioStep& s) { return s.kind == StepKind::Dump; });
}

// `out` is reset first and filled as keys are read, so after a failure it may hold part of the
// scenario and must not be used. `error` is written only on failure.
bool ParseScenario(std::string_view text, const std::string& file, Scenario& out, std::string& error) {
  out = Scenario{};
  Problems p{file, {}};
  Json j;
  std::vector<engine::ContentError> errors;
  // Text that is not valid JSON ends here with the reader's first error; the checks below deal
  // with content only.
  if (!engine::ParseJsonText(text, file, j, errors)) {
    error = errors.front().ToString();
    return false;
  }
  // Hands the recorded problem to the caller. Used directly where a helper has already filled `p`;
  // `bad` records a problem first and then does the same.
  auto fail = [&] {
    error = p.error;
    return false;
  };
  auto bad = [&](const std::string& where, const std::string& what) {
    p.Fail(where, what);
    return fail();
  };
  if (!j.is_object())
    return bad("", fmt::format("a scenario is an object {{\"until\": 10, \"steps\": [...]}}, got {}", KindOf(j)));
  // A key that is absent leaves its optional empty, so "not given" stays distinct from a given
  // value such as a seed of 0.
  for (auto& [k, v] : j.items()) {
    if (k == "seed") {
      if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<int64_t>() >= 0))
        return bad("seed", fmt::format("expects a whole number >= 0, got {}", v.dump()));
      out.seed = v.get<uint64_t>();
    } else if (k == "fps") {
      // The range is checked on the double, before the value is narrowed to float.
      if (!IsFiniteNumber(v) || v.get<double>() < kMinFps || v.get<double>() > kMaxFps)
        return bad("fps", fmt::format("expects frames per second from {:g} to {:g}, got {}", kMinFps, kMaxFps, v.dump()));
      out.fps = v.get<float>();
    } else if (k == "until") {
      if (!IsFiniteNumber(v) || v.get<double>() < 0 || v.get<double>() > kMaxRunSeconds)
        return bad("until", fmt::format("expects seconds from 0 to {:.0f}, got {}", kMaxRunSeconds, v.dump()));
      out.until = v.get<double>();
    } else if (k == "prefs") {
      if (!v.is_object()) return bad("prefs", fmt::format("expects an object of key: value, got {}", KindOf(v)));
      for (auto& [key, value] : v.items()) {
        engine::PrefEntry e;
        if (!ParsePref(key, value, e, p)) return fail();
        out.prefs.push_back(std::move(e));
      }
    } else if (k == "objects") {
      if (!ReadPatterns(v, out.finalObjects)) return bad("objects", "expects a list of object path patterns (\"**/Ship\")");
    } else if (k == "steps") {
      if (!v.is_array()) return bad("steps", fmt::format("expects a list of steps, got {}", KindOf(v)));
      for (size_t i = 0; i < v.size(); ++i) {
        ScenarioStep step;
        if (!ParseStep(v[i], i, step, p)) return fail();
        out.steps.push_back(std::move(step));
      }
    } else {
      return bad("", fmt::format("unknown key \"{}\" (expects seed, fps, until, prefs, objects, steps)", k));
    }
  }
  // ApplyDue stops at the first step that is not due yet, so the list must ascend in time.
  // Stability keeps file order among equals: steps 0, 1, 2 at 2 s, 1 s, 1 s play as 1, 2, 0.
  std::stable_sort(out.steps.begin(), out.steps.end(), [](const ScenarioStep& a, const ScenarioStep& b) { return a.at < b.at; });
  return true;
}

// Reading problems and parsing problems both name the file by the same path text.
bool LoadScenarioFile(const std::filesystem::path& file, Scenario& out, std::string& error) {
  std::string text;
  std::vector<engine::ContentError> errors;
  if (!engine::ReadTextFile(file, file.string(), text, errors)) {
    error = errors.front().ToString();
    return false;
  }
  return ParseScenario(text, file.string(), out, error);
}

// Sets just the keys the scenario names; other stored values stay. The kind picks the field to
// read, matching the one ParsePref filled.
void WriteScenarioPrefs(const Scenario& scenario) {
  for (const engine::PrefEntry& e : scenario.prefs) {
    switch (e.kind) {
      case engine::PrefKind::Int: engine::Prefs::SetInt(e.key, e.intValue); break;
      case engine::PrefKind::Float: engine::Prefs::SetFloat(e.key, e.floatValue); break;
      case engine::PrefKind::Text: engine::Prefs::SetString(e.key, e.textValue); break;
    }
  }
}

// ---- playing -------------------------------------------------------------------------------------

namespace {

// The screen rect of a UI element outside every canvas (tools and tests build such trees): the topmost
// rect transform stands for the whole screen, as a canvas root does, and each child is placed in its
// parent's rect.
engine::Rect ComputedScreenRect(const engine::RectTransform& rt) {
  // The recursion climbs to the topmost rect transform and computes rects on the way back down. A
  // parent that is missing or not a rect transform ends the climb, and that element gets the full
  // screen whatever its own layout says.
  auto* parent = dynamic_cast<const engine::RectTransform*>(rt.Parent());
  if (!parent) {
    engine::Vec2 screen = engine::Screen::Size();
    return {0, 0, screen.x, screen.y};
  }
  return rt.ComputeRect(ComputedScreenRect(*parent));
}

// Compares the exact runtime type, so a component of a derived class does not match its base's
// name. With several of the type on one object, the first in component order is returned; null
// when there is none.
engine::Component* FindComponentOfType(engine::GameObject& g, const engine::TypeInfo& info) {
  for (auto& c : g.Components())
    if (engine::Component* component = c.get(); std::type_index(typeid(*component)) == info.type) return component;
  return nullptr;
}

}  // namespace

// Works out the point from the scene as it is at the call, so an object that has moved is touched
// where it is now. `out` is set only on success. The point is not tested against the screen's
// edges and may lie outside them.
bool ScreenPointOf(std::string_view path, engine::Vec2& out, std::string& error) {
  engine::GameObject* g = engine::Scene::Active().FindPath(path);
  if (!g) {
    error = fmt::format("there is no object {} in the scene", path);
    return false;
  }
  // A hidden object has no place on screen; tapping where it was last seen would hide a broken
  // scenario behind whatever lies there now.
  if (!g->ActiveInHierarchy()) {
    error = fmt::format("{} is inactive: there is nothing on screen to touch", path);
    return false;
  }
  // UI objects are settled in this branch and never need a camera; what follows is for world
  // objects.
  if (auto* rt = dynamic_cast<engine::RectTransform*>(&g->transform())) {
    if (g->GetComponentInParent<engine::Canvas>()) {
      // The canvas places it: scaled, rotated and moved as it is drawn, as of this very moment (the
      // step may come before this frame's layout, or right after a script moved the element).
      engine::Canvas::ForceUpdateCanvases();
      // The rect's centre is in the element's own space; the matrix takes it to screen pixels, so
      // a rotated or scaled element is still hit in its middle.
      out = rt->ScreenMatrix().Apply(rt->LaidOutRect().Center());
    } else {
      out = ComputedScreenRect(*rt).Center();
    }
    return true;
  }
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) {
    error = fmt::format("{} is a world object and there is no main camera (tag MainCamera) to see it through", path);
    return false;
  }
  engine::Vec3 s = camera->WorldToScreenPoint(g->transform().Position());
  // A point behind the camera still projects to some x and y, which would be a meaningless place
  // to touch. Written as !(z > 0), the test also refuses a NaN depth.
  if (!(s.z > 0)) {
    error = fmt::format("{} is behind the main camera", path);
    return false;
  }
  out = engine::Vec2(s.x, s.y);
  return true;
}

// Copies the steps, so the scenario need not outlive the player. `dump` is only borrowed and must
// stay alive while steps are played.
ScenarioPlayer::ScenarioPlayer(const Scenario& scenario, std::string file, DumpRecorder* dump)
    : steps_(scenario.steps), file_(std::move(file)), dump_(dump) {}

std::string ScenarioPlayer::Where(const ScenarioStep& step) const {
  // Gives, for example, "run.json: steps[3] (tap at 0.5 s)", with the index from the file rather
  // than the place in the sorted list.
  return fmt::format("{}: steps[{}] ({} at {} s)", file_, step.index, StepKindName(step.kind), step.at);
}

// Meant to run once per frame: each call lifts the taps of the call before, then plays the due
// steps, then sets the joysticks. A second call within a frame would end its taps in the frame
// they began.
bool ScenarioPlayer::ApplyDue(double now, int64_t frame, std::string& error) {
  // The lifts go first, so a finger tapped again in this frame sends Ended before its new Began.
  // Clearing the list before the steps run leaves it free for the new taps, whose lifts wait for
  // the next call. Each lift uses the point of its press, even if the object has moved since.
  for (const PendingUp& up : pendingUps_) engine::Input::FeedPointer(up.finger, up.at, engine::TouchPhase::Ended);
  pendingUps_.clear();
  // A microsecond of slack: frame starts are sums of 1/fps and a step at 0.1 s must not slip a frame.
  while (next_ < steps_.size() && steps_[next_].at <= now + 1e-6) {
    // Moves on before the step is applied, so a failed step is not tried again and no longer
    // counts in Remaining().
    const ScenarioStep& step = steps_[next_++];
    if (!Apply(step, now, frame, error)) {
      error = fmt::format("{}: {}", Where(step), error);
      return false;
    }
  }
  // Every frame while a direction is held: a joystick that appears later (a menu opens, the scene
  // reloads) takes it too, and a touch on it does not win it back.
  if (engine::Input::HasScriptedStick())
    for (engine::Joystick* stick : engine::Scene::Active().FindAll<engine::Joystick>())
      stick->SetDirection(engine::Input::ScriptedStick());
  return true;
}

// Plays a single step. Its errors say only what went wrong; ApplyDue puts the file, index and time
// in front.
bool ScenarioPlayer::Apply(const ScenarioStep& step, double now, int64_t frame, std::string& error) {
  using engine::Input;
  switch (step.kind) {
    case StepKind::Tap:
    case StepKind::Press:
    case StepKind::Release: {
      engine::Vec2 p;
      if (!ScreenPointOf(step.target, p, error)) return false;
      // A release ends at its own target's point, not at the point of the press: pressing "A" and
      // releasing on "B" with the same finger ends the touch over "B".
      if (step.kind == StepKind::Release) {
        Input::FeedPointer(step.finger, p, engine::TouchPhase::Ended);
      } else {
        Input::FeedPointer(step.finger, p, engine::TouchPhase::Began);
        // The lift is left to the next ApplyDue call, so the game gets a frame in which the finger
        // is down.
        if (step.kind == StepKind::Tap) pendingUps_.push_back({step.finger, p});
      }
      return true;
    }
    // The pixels are passed on as given, with no object looked up. A Began sent this way is not
    // lifted automatically; the scenario has to end it with its own step.
    case StepKind::Pointer: Input::FeedPointer(step.finger, step.vector, step.phase); return true;
    case StepKind::Stick:
      // The store of the direction is Input's (code may read it without a joystick); the on-screen
      // joysticks are set from it after the frame's steps.
      if (step.release) {
        // Once the direction is cleared, ApplyDue's joystick loop no longer runs, so the joysticks
        // must be centred here or they would keep the last direction.
        Input::ClearScriptedStick();
        for (engine::Joystick* stick : engine::Scene::Active().FindAll<engine::Joystick>()) stick->SetDirection(engine::Vec2(0));
      } else {
        Input::SetScriptedStick(step.vector);
      }
      return true;
    case StepKind::Key:
      // Down and up in one frame: the key reads as gone down this frame, and is not held after it.
      Input::FeedKey(step.key, true);
      Input::FeedKey(step.key, false);
      return true;
    case StepKind::Call: {
      // The step holds the type by name only, so it is looked up again at play time.
      const engine::TypeInfo* info = engine::Types::Find(step.type);
      if (!info) {
        error = fmt::format("unknown component type {}", step.type);
        return false;
      }
      engine::Component* target = nullptr;
      if (!step.target.empty()) {
        engine::GameObject* g = engine::Scene::Active().FindPath(step.target);
        if (!g) {
          error = fmt::format("there is no object {} in the scene", step.target);
          return false;
        }
        target = FindComponentOfType(*g, *info);
        if (!target) {
          error = fmt::format("{} has no {}", step.target, step.type);
          return false;
        }
      } else {
        // The first inactive match is kept as a fallback. With an inactive component visited first
        // and an active one later, the active one is called; with only the inactive one, that is
        // called, unlike a tap, which refuses inactive objects.
        engine::Component* inactive = nullptr;
        engine::Scene::Active().ForEachObject([&](engine::GameObject& g) {
          // The visit goes on after a match, so this keeps the first active component from being
          // replaced by a later one.
          if (target) return;
          if (engine::Component* c = FindComponentOfType(g, *info)) {
            if (g.ActiveInHierarchy()) target = c;
            else if (!inactive) inactive = c;
          }
        });
        if (!target) target = inactive;
        if (!target) {
          error = fmt::format("there is no {} in the scene", step.type);
          return false;
        }
      }
      // A call that reports failure fails the step, and so stops this frame's remaining steps.
      if (!engine::Types::Call(*target, step.method)) {
        error = fmt::format("{} could not run {}", step.type, step.method);
        return false;
      }
      return true;
    }
    case StepKind::Dump:
      // The snapshot shows the scene after the steps before it in this frame and before those that
      // follow. Without a recorder the step counts as done.
      if (dump_) dump_->Snapshot(step.name, now, frame, step.objects);
      return true;
  }
  return true;
}
