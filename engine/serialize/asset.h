// Assets: settings and balance records, materials, fonts, textures and templates, loaded once by path
// (relative to the content folder) and shared.
#pragma once

#include "engine/core/field_visitor.h"
#include "engine/core/object.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Asset : public Object {
 public:
  const std::string& AssetPath() const { return path_; }
  std::string DisplayName() const override { return path_; }
  const std::string& TypeName() const;  // registered type name
  virtual void Visit(FieldVisitor& v) {}
  // Runs after the fields were loaded (derived data, GPU uploads are deferred to first use).
  virtual void OnLoaded() {}

 private:
  friend class Assets;
  std::string path_;
};

template <class T>
const AssetType& AssetTypeOf() {
  static const AssetType t{typeid(T).name(), [](const Asset* a) { return dynamic_cast<const T*>(a) != nullptr; }};
  return t;
}

struct ContentError;

class Assets {
 public:
  // Loads (or returns the cached) asset at `path`. JSON assets carry {"type": "Name", fields...};
  // other files go to the loader registered for their extension. Errors go to `errors` when given,
  // else to the log; the result is then null.
  static std::shared_ptr<Asset> Load(const std::string& path, std::vector<ContentError>* errors = nullptr);
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path, std::vector<ContentError>* errors = nullptr) {
    return std::dynamic_pointer_cast<T>(Load(path, errors));
  }
  // Registers an asset made in code under a path (tests, procedural art).
  static void Put(const std::string& path, std::shared_ptr<Asset> asset);
  static void Clear();

  // A loader for a file extension (".png", ".ttf"): bytes in, asset out, or an error text.
  using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file, std::string& error)>;
  static void RegisterLoader(const std::string& extension, Loader loader);
};

}  // namespace engine
