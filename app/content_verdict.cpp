/*
 * Boils the content folder and the running executable down to one text, a line each with path,
 * size and modification time, and stores that text in the data folder. A later lookup compares a
 * freshly built text with the stored one byte for byte, so one changed size, time or name is a
 * mismatch. An empty text means the state could not be told; lookup and store both refuse it.
 */
#include "app/content_verdict.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kVerdictFile = "content-checked";

struct Stamp {
  std::string path;
  uintmax_t size = 0;
  int64_t time = 0;
};

bool StampOf(const fs::path& file, const std::string& name, Stamp& out) {
  std::error_code ec;
  out.path = name;
  out.size = fs::file_size(file, ec);
  if (ec) return false;
  const auto when = fs::last_write_time(file, ec);
  if (ec) return false;
  out.time = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  return true;
}

}  // namespace

std::string ContentFingerprint(const fs::path& contentDir) {
  std::vector<Stamp> stamps;
  std::error_code ec;
  // Links are not followed and end the walk: a link's target can change under the same name, and
  // a looping one is the full check's to name.
  for (fs::recursive_directory_iterator it(contentDir, fs::directory_options::none, ec), end; it != end; it.increment(ec)) {
    if (ec) return {};
    const fs::file_status status = it->symlink_status(ec);
    if (ec || fs::is_symlink(status)) return {};
    if (fs::is_directory(status)) continue;
    if (!fs::is_regular_file(status)) return {};
    Stamp s;
    if (!StampOf(it->path(), fs::relative(it->path(), contentDir, ec).generic_string(), s) || ec) return {};
    stamps.push_back(std::move(s));
  }
  // A failed open or increment turns the iterator into the end iterator, so the loop just stops;
  // ec is what tells a broken walk from a complete one.
  if (ec || stamps.empty()) return {};
  Stamp exe;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !StampOf(self, self.string(), exe)) return {};  // the checks live in the executable
  // Directory order is unspecified; without the sort the same files could give a different text on
  // the next start.
  std::sort(stamps.begin(), stamps.end(), [](const Stamp& a, const Stamp& b) { return a.path < b.path; });
  std::string text = fmt::format("exe {} {} {}\n", exe.path, exe.size, exe.time);
  for (const Stamp& s : stamps) text += fmt::format("{} {} {}\n", s.path, s.size, s.time);
  return text;
}

bool ContentKnownClean(const fs::path& dataDir, const std::string& fingerprint) {
  if (fingerprint.empty() || dataDir.empty()) return false;
  std::ifstream in(dataDir / kVerdictFile, std::ios::binary);
  if (!in) return false;
  std::ostringstream stored;
  stored << in.rdbuf();
  return stored.str() == fingerprint;
}

void RememberContentClean(const fs::path& dataDir, const std::string& fingerprint) {
  if (fingerprint.empty() || dataDir.empty()) return;
  const fs::path target = dataDir / kVerdictFile, aside = dataDir / fmt::format("{}.tmp", kVerdictFile);
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << fingerprint;
    out.flush();
    // The flush above brings buffered write errors out here, before the rename could put a short
    // text in place of the old one.
    if (!out) {
      out.close();
      std::error_code ec;
      fs::remove(aside, ec);
      return;
    }
  }
  std::error_code ec;
  fs::rename(aside, target, ec);
  if (ec) fs::remove(aside, ec);
}
