// Fuzzes the scene and template reader and what runs on its output: a file that reads is written
// back, read again and cloned. Besides crashes, leaks, stack overflows and hangs it checks what the
// reader and the writer promise: a file with errors builds nothing, every error names the file, and
// the written text reads back without errors as the same objects and fields (written twice too), as
// do the clones.
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/serialize/scene_file.h"
#include "engine/serialize/scene_manager.h"
#include "tests/support/scene_fingerprint.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool ok, const char* what, const std::string& detail = {}) {
  if (ok) return;
  std::fprintf(stderr, "scene_file_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

std::vector<const engine::GameObject*> View(const std::vector<std::unique_ptr<engine::GameObject>>& roots) {
  std::vector<const engine::GameObject*> out;
  for (auto& r : roots) out.push_back(r.get());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetConsoleEnabled(false);
  // Asset paths in the input resolve against the shipped content, so references to real materials
  // and templates are followed; the scene list's hooks name the layers.
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  std::vector<engine::ContentError> errors;
  engine::SceneManager::ReadSceneList(errors);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string file = "Fuzz/Input.json";
  engine::Log::ClearCaptured();

  std::vector<engine::ContentError> errors;
  auto roots = engine::SceneFile::ReadText(text, file, errors);
  for (const auto& e : errors) Require(!e.what.empty() && !e.file.empty(), "an error without its file or what", e.ToString());
  bool ownErrors = false;
  for (const auto& e : errors) ownErrors |= e.file == file;
  if (ownErrors) {
    Require(roots.empty(), "a file with errors built objects");
    return 0;
  }
  if (!errors.empty()) return 0;  // only an asset it names is broken

  std::string written = engine::SceneFile::Write(View(roots));
  std::vector<engine::ContentError> again;
  auto second = engine::SceneFile::ReadText(written, "Fuzz/Written.json", again);
  Require(again.empty(), "the written file does not read back", again.empty() ? "" : again[0].ToString() + "\n" + written);
  const scenetest::Json before = scenetest::Fingerprint(View(roots));
  std::string diff = scenetest::Difference(before, scenetest::Fingerprint(View(second)));
  Require(diff.empty(), "the written file reads back as something else", diff + "\n" + written);
  // Written again, it still reads as the original: Euler angles near a pole may shift in their last
  // rounded digit, but what the writer loses must not grow with each save.
  std::string rewritten = engine::SceneFile::Write(View(second));
  auto third = engine::SceneFile::ReadText(rewritten, "Fuzz/Rewritten.json", again);
  Require(again.empty(), "the file written twice does not read back", again.empty() ? "" : again[0].ToString());
  diff = scenetest::Difference(before, scenetest::Fingerprint(View(third)));
  Require(diff.empty(), "the file written twice reads back as something else", diff + "\n" + rewritten);

  std::vector<std::unique_ptr<engine::GameObject>> clones;
  for (auto& r : roots) clones.push_back(engine::CloneTree(*r));
  // A clone's inner references point into the clone, whose paths are the original's.
  diff = scenetest::Difference(before, scenetest::Fingerprint(View(clones)));
  Require(diff.empty(), "a clone differs from its original", diff);
  return 0;
}
