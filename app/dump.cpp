/*
 * Records the active scene, the stored values and the log as JSON snapshots and writes them to a
 * file. The recorder gathers log lines through a sink from its construction on. Snapshot builds
 * one record, which is kept in result_ or, after a successful StreamTo, written out at once. On
 * the way to the file a record gets its key order from SnapshotForFile. Write closes the stream or
 * writes what was kept, and Finish renames the temporary file into place. StreamTo has to come
 * before the snapshots meant for the file, as Write leaves result_ out when streaming.
 */
#include "app/dump.h"

#include "engine/core/game_object.h"
#include "engine/core/path_pattern.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/serialize/json_visitors.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using Json = nlohmann::json;

namespace {

// Floats widened to double print as 0.10000000149011612; show them as the float they were.
Json Tidy(double d) {
  if (d == 0) return 0.0;  // no "-0.0" in dumps
  float f = static_cast<float>(d);
  // The shortest text of the float is read back as a double: 0.1f arrives as 0.10000000149011612,
  // prints as "0.1" and becomes the double 0.1. A true double such as 0.1 does not survive the
  // trip through float and is returned as it is. Infinity would pass the equality, hence the
  // isfinite test.
  if (std::isfinite(d) && static_cast<double>(f) == d) return std::stod(fmt::format("{}", f));
  return d;
}

// Works in place and goes down through arrays and objects; integers, strings, booleans and null
// stay untouched.
void TidyFloats(Json& j) {
  if (j.is_number_float()) {
    j = Tidy(j.get<double>());
  } else if (j.is_structured()) {
    for (auto& e : j) TidyFloats(e);
  }
}

Json Vec3Json(const engine::Vec3& v) { return Json::array({Tidy(v.x), Tidy(v.y), Tidy(v.z)}); }

// The same value with its keys in the order they come.
nlohmann::ordered_json Ordered(const Json& j) {
  if (j.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto& [k, v] : j.items()) out[k] = Ordered(v);
    return out;
  }
  if (j.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Json& e : j) out.push_back(Ordered(e));
    return out;
  }
  switch (j.type()) {
    case Json::value_t::string: return j.get_ref<const std::string&>();
    case Json::value_t::boolean: return j.get<bool>();
    // Signed and unsigned stay apart, since an unsigned value above the int64_t maximum would not
    // fit the signed type.
    case Json::value_t::number_integer: return j.get<int64_t>();
    case Json::value_t::number_unsigned: return j.get<uint64_t>();
    case Json::value_t::number_float: return j.get<double>();
    default: return nullptr;
  }
}

// The file lists each record's keys in the order people read them (a snapshot's name before its long
// log, an object's path first); keys not named here follow in name order.
nlohmann::ordered_json InReadingOrder(const Json& j, std::initializer_list<const char*> first) {
  // Json sorts its keys by name while ordered_json keeps the order of insertion, so inserting in
  // the wanted order is enough. A snapshot stored as frame, log, name, objects, prefs, time comes
  // out as name, time, frame, prefs, log, objects. A name in `first` that the record lacks is
  // skipped.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const char* k : first)
    if (auto it = j.find(k); it != j.end()) out[k] = Ordered(*it);
  for (auto& [k, v] : j.items())
    if (!out.contains(k)) out[k] = Ordered(v);
  return out;
}

nlohmann::ordered_json SnapshotForFile(const Json& snap) {
  nlohmann::ordered_json s = InReadingOrder(snap, {"name", "time", "frame", "prefs", "log"});
  nlohmann::ordered_json log = nlohmann::ordered_json::array();
  for (const Json& line : snap["log"]) log.push_back(InReadingOrder(line, {"level", "text", "context"}));
  // Assigning to a key that is already there replaces the value and keeps its place, so the log
  // stays after prefs. Both "log" and "objects" must exist in the snapshot, because operator[] on
  // a const Json may not be given a missing key.
  s["log"] = std::move(log);
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  for (const Json& o : snap["objects"]) {
    nlohmann::ordered_json object = InReadingOrder(
        o, {"path", "activeSelf", "activeInHierarchy", "tag", "layer", "position", "euler"});
    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    for (const Json& c : o["components"]) components.push_back(InReadingOrder(c, {"type", "enabled", "fields"}));
    object["components"] = std::move(components);
    objects.push_back(std::move(object));
  }
  s["objects"] = std::move(objects);
  return s;
}

nlohmann::ordered_json ForFile(const Json& result) {
  nlohmann::ordered_json snapshots = nlohmann::ordered_json::array();
  for (const Json& snap : result["snapshots"]) snapshots.push_back(SnapshotForFile(snap));
  return nlohmann::ordered_json{{"snapshots", std::move(snapshots)}};
}

// Texts come from language files, log lines and stored values, none of which promise UTF-8: what
// is not valid becomes U+FFFD, so the dump is always JSON a reader takes.
std::string FileText(const nlohmann::ordered_json& j, int indent) {
  return j.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

bool PathMatches(std::string_view pattern, std::string_view path) { return engine::PathPattern(pattern).Matches(path); }

Json PrefsToJson() {
  Json prefs = Json::object();
  for (const engine::PrefEntry& e : engine::Prefs::All()) {
    switch (e.kind) {
      case engine::PrefKind::Int: prefs[e.key] = e.intValue; break;
      case engine::PrefKind::Float: prefs[e.key] = Tidy(e.floatValue); break;
      case engine::PrefKind::Text: prefs[e.key] = e.textValue; break;
    }
  }
  return prefs;
}

Json ObjectToJson(engine::GameObject& g) {
  Json o;
  o["path"] = g.Path();
  o["activeSelf"] = g.ActiveSelf();
  o["activeInHierarchy"] = g.ActiveInHierarchy();
  o["tag"] = g.Tag();
  o["layer"] = g.Layer();
  o["position"] = Vec3Json(g.transform().Position());
  o["euler"] = Vec3Json(g.transform().EulerAngles());
  Json components = Json::array();
  const auto& list = g.Components();
  for (size_t i = 1; i < list.size(); ++i) {  // [0] is the transform
    engine::Component& c = *list[i];
    Json fields = engine::FieldsToJson(c);
    // Keeps "fields" an object for a component that yields nothing, so readers need no special
    // case for null.
    if (fields.is_null()) fields = Json::object();
    TidyFloats(fields);
    components.push_back({{"type", c.TypeName().empty() ? std::string("?") : c.TypeName()},
                          {"enabled", c.Enabled()},
                          {"fields", std::move(fields)}});
  }
  o["components"] = std::move(components);
  return o;
}

DumpRecorder::DumpRecorder() : result_({{"snapshots", Json::array()}}) {
  // The sink holds `this`, so the recorder must stay at its address and has to remove the sink
  // before it dies.
  sink_ = engine::Log::AddSink([this](const engine::LogEntry& e) { log_.push_back(e); });
}

DumpRecorder::~DumpRecorder() {
  engine::Log::RemoveSink(sink_);
  if (stream_) {  // never finished: no half dump is left behind
    // Closes the file before removing it. Write resets stream_ itself, so a finished dump does not
    // come through here.
    stream_.reset();
    std::error_code ec;
    std::filesystem::remove(streamTmp_, ec);
  }
}

void DumpRecorder::Snapshot(const std::string& name, double time, int64_t frame, const std::vector<std::string>& patterns) {
  Json snap;
  snap["name"] = name;
  snap["time"] = time;
  snap["frame"] = frame;
  snap["prefs"] = PrefsToJson();
  Json log = Json::array();
  // log_ is not emptied between snapshots, so each one repeats the lines of those before it.
  for (const engine::LogEntry& e : log_)
    log.push_back({{"level", engine::LogLevelName(e.level)}, {"text", e.text}, {"context", e.context}});
  snap["log"] = std::move(log);
  Json objects = Json::array();
  // Patterns are compiled once per snapshot instead of once per object; an object is kept when at
  // least one matches.
  std::vector<engine::PathPattern> compiled(patterns.begin(), patterns.end());
  engine::Scene::Active().ForEachObject([&](engine::GameObject& g) {
    if (!compiled.empty()) {
      std::string path = g.Path();
      if (std::none_of(compiled.begin(), compiled.end(), [&](const engine::PathPattern& p) { return p.Matches(path); })) return;
    }
    objects.push_back(ObjectToJson(g));
  });
  snap["objects"] = std::move(objects);
  if (stream_) {
    *stream_ << (streamed_++ ? ",\n" : "") << FileText(SnapshotForFile(snap), 2);
    // A failed write leaves the stream in its error state, which later writes do not clear, so
    // Write can report it at the end.
    stream_->flush();
    return;
  }
  result_["snapshots"].push_back(std::move(snap));
}

bool DumpRecorder::StreamTo(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  streamTmp_ = file;
  streamTmp_ += ".tmp";
  stream_ = std::make_unique<std::ofstream>(streamTmp_, std::ios::binary | std::ios::trunc);
  if (!*stream_) {
    error = fmt::format("cannot write the dump {}", streamTmp_.string());
    // With stream_ empty again, later snapshots are kept in memory and Write takes its other path.
    stream_.reset();
    return false;
  }
  *stream_ << "{\"snapshots\": [\n";
  return true;
}

std::string DumpRecorder::Peek(const std::string& name, double time, int64_t frame, const std::vector<std::string>& patterns) {
  // Without a stream Snapshot appends to result_, where the record can be picked up as the last
  // element. It is then erased, so the kept snapshots are as before, and streamed_ has not moved,
  // so the commas in the file stay right.
  std::unique_ptr<std::ofstream> streaming = std::move(stream_);  // a peek is not part of the file
  Snapshot(name, time, frame, patterns);
  stream_ = std::move(streaming);
  Json alone = {{"snapshots", Json::array({std::move(result_["snapshots"].back())})}};
  result_["snapshots"].erase(result_["snapshots"].size() - 1);
  return ForFile(alone).dump(2) + '\n';
}

bool DumpRecorder::Write(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (stream_) {
    *stream_ << "]}\n";
    stream_->flush();
    // The state has to be read before reset destroys the stream; reset in turn closes the file
    // before Finish renames it.
    const bool ok = static_cast<bool>(*stream_);
    stream_.reset();
    if (!ok) {
      error = fmt::format("writing the dump {} failed", streamTmp_.string());
      std::filesystem::remove(streamTmp_, ec);
      return false;
    }
    return Finish(streamTmp_, file, error);
  }
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path tmp = file;
  // Appends to the whole name, so run.json becomes run.json.tmp in the same folder and the rename
  // stays within one directory.
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = fmt::format("cannot write the dump {}", tmp.string());
      return false;
    }
    out << FileText(ForFile(result_), 2) << '\n';
    out.flush();
    if (!out) {
      error = fmt::format("writing the dump {} failed", tmp.string());
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  return Finish(tmp, file, error);
}

// Last step of both ways of writing; the caller must have closed tmp. On failure the temporary
// file is removed, and the message is built first because remove overwrites ec.
bool DumpRecorder::Finish(const std::filesystem::path& tmp, const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    error = fmt::format("cannot put the dump in place at {}: {}", file.string(), ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}
