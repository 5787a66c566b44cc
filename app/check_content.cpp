#include "app/check_content.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/scene_file.h"
#include "engine/serialize/scene_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

namespace fs = std::filesystem;

namespace {

// By the names alone: following the links would throw on one that loops.
std::string Relative(const fs::path& file) { return file.lexically_relative(engine::Application::ContentDir()).generic_string(); }

bool IsUnder(const std::string& rel, std::string_view folder) {
  return rel.size() > folder.size() && rel.compare(0, folder.size(), folder) == 0 && rel[folder.size()] == '/';
}

// Why the game must not read this entry of the content: a link that loops (or leads nowhere the
// game may look), a FIFO that would block the start for ever, a device; empty for files and folders.
std::string NotAFile(const fs::directory_entry& entry) {
  std::error_code ec;
  const fs::file_status link = entry.symlink_status(ec);
  if (ec) return {};  // missing: the callers say so in their own words
  const fs::file_status target = entry.status(ec);
  if (ec && fs::is_symlink(link))
    return ec == std::errc::too_many_symbolic_link_levels
               ? "is a symbolic link that loops; it is not read"
               : fmt::format("is a symbolic link that cannot be followed ({}); it is not read", ec.message());
  if (ec) return fmt::format("cannot be read ({})", ec.message());
  switch (target.type()) {
    case fs::file_type::regular:
    case fs::file_type::directory:
    case fs::file_type::not_found: return {};
    case fs::file_type::fifo: return "is a FIFO, not a file; it is not read";
    case fs::file_type::block:
    case fs::file_type::character: return "is a device, not a file; it is not read";
    case fs::file_type::socket: return "is a socket, not a file; it is not read";
    default: return "is not a file; it is not read";
  }
}

// Reads a scene file once; the scene checks of the game's modules look at what was read (those of
// Scenes/, as a start would).
void CheckSceneFile(const std::string& path, std::vector<engine::ContentError>& found) {
  const auto roots = engine::SceneFile::Read(path, found);
  if (!roots.empty() && IsUnder(path, "Scenes")) engine::ContentChecks::CheckScene(path, roots, found);
}

}  // namespace

ContentReport CheckContent(bool keepAssets) {
  ContentReport report;
  std::vector<engine::ContentError> found;
  // Loading logs nothing here: every problem lands in `found`, and a cached asset would hide one.
  engine::Assets::Clear();

  std::set<std::string> sceneFiles;
  if (engine::SceneManager::ReadSceneList(found)) {
    const auto& list = engine::SceneManager::SceneList();
    if (list.empty()) found.push_back({"scenes.json", 0, "scenes", "the scene list is empty: scene 0 is the game"});
    std::error_code ec;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string& path = list[i];
      sceneFiles.insert(path);
      if (std::string problem = NotAFile(fs::directory_entry(engine::Application::ContentDir() / path, ec)); !problem.empty()) {
        found.push_back({path, 0, fmt::format("scenes.json scenes[{}]", i), problem});
        continue;
      }
      if (fs::is_directory(engine::Application::ContentDir() / path, ec)) {
        found.push_back({path, 0, fmt::format("scenes.json scenes[{}]", i), "is a folder, not a file"});
        continue;
      }
      if (!fs::is_regular_file(engine::Application::ContentDir() / path, ec)) {
        found.push_back({path, 0, fmt::format("scenes.json scenes[{}]", i),
                         i == 0 ? "the scene file does not exist; scene 0 is the game, which a start without --scene plays"
                                : "the scene file does not exist"});
        continue;
      }
      ++report.filesChecked;
      CheckSceneFile(path, found);
    }
  }

  // Every other JSON file is a template or an asset. Resources/ holds text read by folder (the
  // language files), which registered checkers look at instead.
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(engine::Application::ContentDir(), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::string rel = Relative(it->path());
    if (std::string problem = NotAFile(*it); !problem.empty()) {
      found.push_back({rel, 0, "", problem});
      continue;
    }
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc) || it->path().extension() != ".json") continue;
    if (rel == "scenes.json" || sceneFiles.count(rel) || IsUnder(rel, "Resources")) continue;
    files.push_back(rel);
  }
  std::sort(files.begin(), files.end());
  for (const std::string& rel : files) {
    ++report.filesChecked;
    if (IsUnder(rel, "Scenes")) CheckSceneFile(rel, found);  // a scene not listed yet
    else (void)engine::Assets::Load(rel, &found);
  }

  for (const auto& checker : engine::ContentChecks::All()) checker.check(found);

  // A broken asset that several files point to is reported once.
  std::set<std::string> seen;
  for (auto& e : found)
    if (seen.insert(e.ToString()).second) report.problems.push_back(std::move(e));
  if (!keepAssets || !report.problems.empty()) engine::Assets::Clear();
  return report;
}

int RunCheckContent(std::ostream& out, std::ostream& err) {
  ContentReport report = CheckContent();
  for (const auto& p : report.problems) out << p.ToString() << '\n';
  for (const auto& n : report.notes) err << "note: " << n << '\n';
  if (report.problems.empty()) {
    err << fmt::format("content {}: {} files checked, no problems\n", engine::Application::ContentDir().string(),
                       report.filesChecked);
    return 0;
  }
  err << fmt::format("content {}: {} problem{} in {} files checked\n", engine::Application::ContentDir().string(),
                     report.problems.size(), report.problems.size() == 1 ? "" : "s", report.filesChecked);
  return 1;
}
