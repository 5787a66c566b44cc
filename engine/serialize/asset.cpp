/*
 * Turns a content path into one shared asset object. Load answers from the cache when it can,
 * refuses a path that is already being loaded, and otherwise hands over to LoadUncached, which
 * picks one of three routes: a registered loader for anything but .json, a template for JSON with
 * "objects", or a registered type filled through its Visit list. Problems are collected as
 * ContentError entries and the result is null. The cache, the loaders and the set of paths in
 * progress live in one function-local state.
 */
#include "engine/serialize/asset.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/serialize/content_error.h"
#include "engine/serialize/json_text.h"
#include "engine/serialize/json_visitors.h"
#include "engine/serialize/scene_file.h"

#include <fmt/format.h>

#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace engine {
namespace {

struct AssetState {
  std::unordered_map<std::string, std::shared_ptr<Asset>> cache;
  std::unordered_map<std::string, Assets::Loader> loaders;
  std::set<std::string> loading;  // paths being loaded now: a cycle is an error, not a stack overflow
};

AssetState& S() {
  static AssetState* s = new AssetState();
  return *s;
}

}  // namespace

const std::string& Asset::TypeName() const { return Types::NameOf(typeid(*this)); }

static std::shared_ptr<Asset> LoadUncached(const std::string& path, std::vector<ContentError>& errors) {
  std::filesystem::path rel(path);
  // This must come before the join below: with std::filesystem, joining an absolute path replaces
  // the content folder instead of extending it.
  if (std::string problem = ContentPathProblem(path); !problem.empty()) {
    errors.push_back({path, 0, "", "an asset path must be relative to the content folder and stay inside it"});
    return nullptr;
  }
  std::filesystem::path file = Application::ContentDir() / rel;
  std::string ext = rel.extension().string();
  // The extension keeps its dot and its case, so a loader registered for ".png" is not found for
  // "a.PNG".
  if (ext != ".json") {
    auto it = S().loaders.find(ext);
    if (it == S().loaders.end()) {
      errors.push_back({path, 0, "", fmt::format("no loader for {} files", ext)});
      return nullptr;
    }
    // With an error_code these checks do not throw; a failed query reads as false, so it ends as
    // "file not found" here.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
      errors.push_back({path, 0, "", "file not found"});
      return nullptr;
    }
    if (std::filesystem::is_directory(file, ec)) {
      errors.push_back({path, 0, "", "is a folder, not a file"});
      return nullptr;
    }
    std::string error;
    auto a = it->second(file, error);
    if (!a) errors.push_back({path, 0, "", error.empty() ? "could not be loaded" : error});
    return a;
  }
  std::string text;
  if (!ReadTextFile(file, path, text, errors)) return nullptr;
  Json j;
  if (!ParseJsonText(text, path, j, errors)) return nullptr;
  if (j.is_object() && j.contains("objects")) {
    // The caller's list may already hold errors, so success is judged by growth, not by emptiness:
    // entering with 2 and leaving with 2 is a good read, 3 is a failed one.
    size_t before = errors.size();
    auto roots = SceneFile::ReadText(text, path, errors);
    if (errors.size() > before) return nullptr;
    if (roots.size() != 1) {
      errors.push_back({path, 0, "objects", fmt::format("a template holds exactly one root object, found {}", roots.size())});
      return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->SetRoot(std::move(roots.front()));
    return t;
  }
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
    errors.push_back({path, 0, "", "an asset file needs a \"type\" (or \"objects\" for a template)"});
    return nullptr;
  }
  std::string type = j["type"].get<std::string>();
  const TypeInfo* info = Types::Find(type);
  if (!info || !info->isAsset || !info->createAsset) {
    errors.push_back({path, 0, "type", fmt::format("unknown asset type \"{}\"", type)});
    return nullptr;
  }
  std::shared_ptr<Asset> a = info->createAsset();
  size_t before = errors.size();
  // The callback resolves references to scene objects. An asset has no scene to look in, so it
  // gives null and an error text for each one.
  JsonFieldReader reader(j, path, "", errors, [](std::string_view ref, std::string& e) -> Object* {
    e = fmt::format("reference {} points to nothing: assets cannot point to scene objects", ref);
    return nullptr;
  });
  a->Visit(reader);
  reader.ReportUnknownKeys({"type"});
  if (errors.size() > before) return nullptr;
  // Reached only when the read added no errors, so derived data is built from complete fields.
  // AssetPath() is still empty at this point; Load sets it after this function returns.
  a->OnLoaded();
  return a;
}

std::shared_ptr<Asset> Assets::Load(const std::string& path, std::vector<ContentError>* errorsOut) {
  AssetState& s = S();
  if (auto it = s.cache.find(path); it != s.cache.end()) return it->second;
  std::vector<ContentError> local;
  std::vector<ContentError>& errors = errorsOut ? *errorsOut : local;
  // If A refers to B and B back to A, the inner Load of A finds its path in the set and fails
  // here, before it can recurse further.
  if (s.loading.count(path)) {
    errors.push_back({path, 0, "", "the asset refers to itself through its references"});
  } else {
    s.loading.insert(path);
    auto a = LoadUncached(path, errors);
    s.loading.erase(path);
    // Only successes enter the cache, so a path that failed is read again on the next call.
    if (a) {
      a->path_ = path;
      s.cache[path] = a;
      return a;
    }
  }
  if (!errorsOut)
    for (auto& e : local) Log::Error(e.ToString());
  return nullptr;
}

// Replaces what was cached under the path; holders of the earlier asset keep it alive through
// their own pointers. A null asset leaves the entry untouched.
void Assets::Put(const std::string& path, std::shared_ptr<Asset> asset) {
  if (!asset) return;
  asset->path_ = path;
  S().cache[path] = std::move(asset);
}

// Drops only the cache's share of each asset and keeps the loaders; a later Load of the same path
// builds a new object beside one still held elsewhere.
void Assets::Clear() { S().cache.clear(); }

void Assets::RegisterLoader(const std::string& extension, Loader loader) { S().loaders[extension] = std::move(loader); }

}  // namespace engine
