// The nickname pool's part of --check-content: every DataInstaller under Settings/ holds a pool of
// distinct handles of 4 to 16 characters (letters, digits, a space, "_", "-" or "#"), which the name
// tags hand out. A file that does not load is reported by the asset check already.
#include "engine/core/application.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/content_checks.h"
#include "game/core/data_installer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace {

constexpr size_t kShortest = 4, kLongest = 16;

bool IsHandleCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-' || c == '#';
}

void CheckPool(const std::string& file, const std::vector<std::string>& pool, std::vector<engine::ContentError>& errors) {
  if (pool.empty()) {
    errors.push_back({file, 0, "Nicknames", "the nickname pool is empty: name tags would get no nickname"});
    return;
  }
  std::map<std::string, size_t> first;
  for (size_t i = 0; i < pool.size(); ++i) {
    const std::string& nick = pool[i];
    const std::string where = fmt::format("Nicknames[{}]", i);
    if (nick.size() < kShortest || nick.size() > kLongest)
      errors.push_back(
          {file, 0, where, fmt::format("\"{}\" has {} characters, not {} to {}", nick, nick.size(), kShortest, kLongest)});
    if (!std::all_of(nick.begin(), nick.end(), IsHandleCharacter))
      errors.push_back(
          {file, 0, where, fmt::format("\"{}\" holds a character other than a letter, a digit, ' ', '_', '-' or '#'", nick)});
    auto [it, added] = first.emplace(nick, i);
    if (!added) errors.push_back({file, 0, where, fmt::format("\"{}\" is already Nicknames[{}]", nick, it->second)});
  }
}

void CheckNicknamePools(std::vector<engine::ContentError>& errors) {
  namespace fs = std::filesystem;
  const fs::path settings = engine::Application::ContentDir() / "Settings";
  std::error_code ec;
  std::vector<std::string> files;
  for (auto it = fs::directory_iterator(settings, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back("Settings/" + it->path().filename().string());
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    std::vector<engine::ContentError> loadErrors;  // the asset check lists these
    if (auto data = engine::Assets::Load<DataInstaller>(file, &loadErrors)) CheckPool(file, data->Nicknames, errors);
  }
}

const bool kRegistered = engine::ContentChecks::Add("nickname pool", &CheckNicknamePools);

}  // namespace
